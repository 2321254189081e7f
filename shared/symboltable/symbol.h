#pragma once

#include "shared/error/diagnostic.h"

#include <cstddef>
#include <string>
#include <vector>

class Node;

// One declared name: a function, a parameter, a scalar variable or an array.
class Symbol {
public:
    Symbol(Node* type, Node* decl);
    ~Symbol();

    Symbol(const Symbol&) = delete;
    Symbol& operator=(const Symbol&) = delete;

    const std::string& getName() const { return name; }
    const std::string& getType() const { return type; }
    const std::string& getScope() const { return scope; }
    const std::string& getArraySizeSymbolName() const { return arraySizeSymbolName; }
    int getIntValue() const { return intValue; }
    int getLine() const { return line; }
    // The range of the declaring name.
    const SourceRange& getRange() const { return range; }
    // Where a report printed at the declaration's line points.
    SourceRange where() const { return rangeOnLine(range, line); }
    // Its place in its scope's filing order, from 0.
    std::size_t getPosition() const { return position; }
    bool isArraySymbol() const { return isArray; }
    bool isFunctionSymbol() const { return isFunction; }
    const std::vector<Symbol*>& getParameters() const { return parameters; }

    void updateScope(const std::string& newScope) { scope = newScope; }
    void updateArraySizeSymbol(const Symbol* symbol) { arraySizeSymbol = symbol; }
    int getArraySize() const;

    void printSymbol() const;

private:
    // The table indexes symbols by their names, which it views in place.
    friend class SymbolTable;

    void recordInitialValue(const Node* expression);

    std::string name;
    std::string type;
    int intValue = 0;
    double doubleValue = 0.0;
    char charValue = '\0';
    bool boolValue = false;
    std::string stringValue;
    std::string scope;
    int line = 0;
    SourceRange range;
    int arraySizeValue = 0;
    const Symbol* arraySizeSymbol = nullptr;
    std::string arraySizeSymbolName;
    bool isArray = false;
    bool isFunction = false;
    std::vector<Symbol*> parameters;
    std::size_t position = 0;
};
