#pragma once

// What a syntax-tree node is. The passes dispatch on the enumerator; the
// dumps and messages write the kind's name.
#include <cstdint>
#include <string>
#include <string_view>

// The kinds the parser builds, and two more: Conversion, a cast the analyser
// has resolved, whose node is named after its row of the conversion table;
// and Other, a kind no pass knows (a tree built by hand), which keeps the
// name it was given.
enum class NodeKind : std::uint8_t {
    Program,
    ExternalList,
    FunctionDeclaration,
    Type,
    ParameterList,
    Parameter,
    Block,
    StatementList,
    Declaration,
    DeclaratorList,
    Declarator,
    ArrayDeclarator,
    Initializer,
    InitializationList,
    Assignment,
    CompoundAssignment,
    ReturnStatement,
    PrintStatement,
    ExitStatement,
    IfStatement,
    ElseIfList,
    ElseIfClause,
    ElseClause,
    WhileStatement,
    ForStatement,
    ForInit,
    ForCondition,
    ForUpdate,
    ContinueStatement,
    BreakStatement,
    ExpressionStatement,
    CallStatement,
    ArgumentList,
    PreIncrement,
    PostIncrement,
    PreDecrement,
    PostDecrement,
    Identifier,
    ArrayAccess,
    ParenthesizedExpression,
    BinaryOp,
    UnaryOp,
    CastExpression,
    IntLiteral,
    DecimalLiteral,
    StringLiteral,
    CharacterLiteral,
    BooleanLiteral,
    Conversion,
    Other,
};

// A kind with the name it is written by. The parser gives the enumerator and
// the name comes from the table; a tree built by hand, or a conversion, gives
// the name and the kind is the one so named.
class NodeKindName {
public:
    NodeKindName(NodeKind kind);
    NodeKindName(std::string_view name);
    NodeKindName(const char* name) : NodeKindName(std::string_view(name)) {}
    NodeKindName(const std::string& name) : NodeKindName(std::string_view(name)) {}

    NodeKind kind() const { return kind_; }
    // Stored once per process: it outlives every node.
    const std::string& name() const { return *name_; }

private:
    NodeKind kind_;
    const std::string* name_;
};
