#pragma once

#include "shared/ast/nodeKind.h"
#include "shared/error/diagnostic.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

// The one class of the syntax tree. Passes dispatch on the kind; a node
// carries at most one literal value, an optional semantic type, its source
// line, the range of its token or name (for editors and warnings; messages
// and dumps print the line) and the children it owns.
class Symbol;

class Node {
public:
    enum class ValueType { None = 0, String = 1, Int = 2, Double = 3, Char = 4, Bool = 5 };

    Node(NodeKindName kind, int line);
    Node(NodeKindName kind, const std::string& value, int line);
    Node(NodeKindName kind, const char* value, int line);
    Node(NodeKindName kind, int value, int line);
    Node(NodeKindName kind, double value, int line);
    Node(NodeKindName kind, char value, int line);
    Node(NodeKindName kind, bool value, int line);
    Node(NodeKindName kind, Node* child, int line);
    Node(NodeKindName kind, const std::string& value, Node* child, int line);
    Node(NodeKindName kind, const std::string& value, Node* left, Node* right, int line);
    Node(NodeKindName kind, Node* left, Node* right, int line);
    Node(NodeKindName kind, Node* a, Node* b, Node* c, int line);
    ~Node();

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Node* addChild(Node* child);
    bool hasValue() const { return valueType != ValueType::None; }
    bool hasChildren() const { return !children.empty(); }
    void removeChild(std::size_t index);
    Node* replaceChild(std::size_t index, Node* child);

    bool hasSemanticType() const { return !semanticType->empty(); }
    void setSemanticType(const std::string& type) { semanticType = interned(type); }
    void setKind(NodeKindName newKind) {
        kind = newKind.kind();
        kindName = &newKind.name();
    }

    NodeKind getNodeKind() const { return kind; }
    // The symbol a name or declaration stands for, once the analyser has
    // resolved it; none before, or where it did not resolve.
    const Symbol* getSymbol() const { return symbol; }
    void setSymbol(const Symbol* resolved) { symbol = resolved; }
    // The kind's name, as the dumps write it.
    const std::string& getKind() const { return *kindName; }
    const std::string& getSemanticType() const { return *semanticType; }
    const std::string& getStringValue() const { return stringValue; }
    ValueType getValueType() const { return valueType; }
    int getIntValue() const { return intValue; }
    double getDoubleValue() const { return doubleValue; }
    char getCharValue() const { return charValue; }
    bool getBoolValue() const { return boolValue; }
    const std::vector<Node*>& getChildren() const { return children; }
    int getLine() const { return line; }
    const SourceRange& getRange() const { return range; }
    void setRange(const SourceRange& newRange) { range = newRange; }
    // Where a report printed at this node's line points.
    SourceRange where() const { return rangeOnLine(range, line); }

    // Text forms.
    std::string toJSON(int level) const;
    void printJSON(std::ostream& out, int level) const;
    void printJSON() const;
    std::string valueAsString() const;
    std::string typeAsString() const;
    void printNode();

private:
    Node(NodeKindName kind, ValueType valueType, int line);

    void writeJSON(std::ostream& out, int level) const;

    // Semantic types come from a small vocabulary, and a large program has
    // millions of nodes: each text is stored once, and a node points at it.
    static const std::string* interned(const std::string& text);
    static const std::string* untyped();

    NodeKind kind;
    const std::string* kindName;
    const std::string* semanticType;
    const Symbol* symbol = nullptr;
    std::string stringValue;
    std::vector<Node*> children;
    double doubleValue = 0.0;
    int intValue = 0;
    int line;
    ValueType valueType;
    SourceRange range;
    char charValue = '\0';
    bool boolValue = false;
};

// A double in the general format with 15 significant digits, as the dumps
// and valueAsString write it ("2", "0.1", "1e-05", "inf").
std::string formatGeneral15(double value);
