#pragma once

#include "shared/symboltable/symbol.h"

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One flat scope per function, keyed by the function's name. The table owns
// every symbol filed in it.
class SymbolTable {
public:
    SymbolTable() = default;
    ~SymbolTable();

    SymbolTable(const SymbolTable&) = delete;
    SymbolTable& operator=(const SymbolTable&) = delete;

    // Files a function symbol and creates its scope.
    void insertSymbol(const std::string& scope, int line, Symbol* symbol);
    // Files a parameter, variable or array into an existing scope.
    void insertSymbol(const std::string& scope, Symbol* symbol);
    const Symbol* lookup(const std::string& scope, const std::string& name, int line) const;
    // Every symbol of a scope in filing order (lookup gives the first of a
    // name), or none if there is no such scope: for a reader that asks
    // about many names of one scope.
    const std::vector<Symbol*>* symbolsOf(const std::string& scope) const;

    void printSymbolTable() const;
    // Drops every scope and symbol, for the next compilation in this process.
    void clear();

private:
    // The list keeps the filing order for printing and symbolsOf; the index
    // finds a name without a walk over the list. Its keys view the names of
    // the listed symbols, which the scope owns and never renames.
    struct Scope {
        std::vector<Symbol*> symbols;
        std::unordered_map<std::string_view, const Symbol*> byName;

        void add(Symbol* symbol);
        const Symbol* find(std::string_view name) const;
    };

    std::map<std::string, Scope> symbolTable;
};
