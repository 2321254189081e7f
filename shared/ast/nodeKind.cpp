/*
 * Maps node kinds to their written names and back: an enumerator indexes the name table, and a
 * name is searched there to recover its enumerator. Names outside the table go into a pool kept
 * for the life of the process, so a NodeKindName holds only a kind and a pointer.
 */
#include "shared/ast/nodeKind.h"

#include "shared/operators/operators.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace {

// The names of the enumerated kinds, in the enumeration's order; the last
// two have no name of their own.
const std::array<std::string, static_cast<std::size_t>(NodeKind::Conversion)> NAMES = {
    "Program",
    "ExternalList",
    "FunctionDeclaration",
    "Type",
    "ParameterList",
    "Parameter",
    "Block",
    "StatementList",
    "Declaration",
    "DeclaratorList",
    "Declarator",
    "ArrayDeclarator",
    "Initializer",
    "InitializationList",
    "Assignment",
    "CompoundAssignment",
    "ReturnStatement",
    "PrintStatement",
    "ExitStatement",
    "IfStatement",
    "ElseIfList",
    "ElseIfClause",
    "ElseClause",
    "WhileStatement",
    "ForStatement",
    "ForInit",
    "ForCondition",
    "ForUpdate",
    "ContinueStatement",
    "BreakStatement",
    "ExpressionStatement",
    "CallStatement",
    "ArgumentList",
    "PreIncrement",
    "PostIncrement",
    "PreDecrement",
    "PostDecrement",
    "Identifier",
    "ArrayAccess",
    "ParenthesizedExpression",
    "BinaryOp",
    "UnaryOp",
    "CastExpression",
    "IntLiteral",
    "DecimalLiteral",
    "StringLiteral",
    "CharacterLiteral",
    "BooleanLiteral",
};

// The names of conversions and of kinds no pass knows, each stored once.
const std::string* storedName(std::string_view name) {
    // Nothing is erased, and an unordered_set leaves its elements in place when it rehashes, so
    // returned pointers stay valid; a repeated name gets the first copy's pointer.
    static std::unordered_set<std::string> names;
    return &*names.emplace(name).first;
}

} // namespace

// Conversion and Other lie past the table's end, so at() throws std::out_of_range for them; build
// those from a name.
NodeKindName::NodeKindName(NodeKind kind)
    : kind_(kind), name_(&NAMES.at(static_cast<std::size_t>(kind))) {}

NodeKindName::NodeKindName(std::string_view name) {
    const auto found = std::find(NAMES.begin(), NAMES.end(), name);
    if (found != NAMES.end()) {
        // The position is the enumerator's value: "Block" is found at index 6, which is
        // NodeKind::Block.
        kind_ = static_cast<NodeKind>(found - NAMES.begin());
        name_ = &*found;
        return;
    }
    // "inttodouble" is a conversion's spelling and gives Conversion; a name in neither table gives
    // Other.
    kind_ = Operators::findConversion(name) ? NodeKind::Conversion : NodeKind::Other;
    name_ = storedName(name);
}
