// Operator typing. Operands must have equal types (there are no implicit
// conversions) and the operator must be one the code generator computes
// correctly for that type; otherwise the program would run and print garbage.
#include "semantic_analyzer/semanticAnalyzer.h"

#include "shared/error/error.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

using TypeList = std::vector<std::string>;

// Unary operators and the operand types they take. Signs apply to numbers;
// "!" computes a 0/1 flag from an integer value (a character is one, and a
// comparison of characters gives one): it has no double form, and a string
// is no flag.
const std::map<std::string, TypeList> UNARY_OPERAND_TYPES = {
    {"-", {"int", "double", "character"}},
    {"+", {"int", "double", "character"}},
    {"!", {"boolean", "int", "character"}},
};

// Binary operators that take only the listed operand types: logic computes
// a 0/1 flag from integer values, as "!" does, with no double form.
const std::map<std::string, TypeList> BINARY_OPERAND_TYPES_NEEDED = {
    {"&&", {"boolean", "int", "character"}},
    {"||", {"boolean", "int", "character"}},
};

// Binary operators that refuse the listed operand types: arithmetic on
// booleans leaves values other than 0 and 1, and strings only concatenate.
const std::map<std::string, TypeList> BINARY_OPERAND_TYPES_REFUSED = {
    {"+", {"boolean"}},
    {"-", {"boolean", "string"}},
    {"*", {"boolean", "string"}},
    {"/", {"boolean", "string"}},
};

bool contains(const TypeList& types, const std::string& type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool unaryApplies(const std::string& op, const std::string& type) {
    auto rule = UNARY_OPERAND_TYPES.find(op);
    return rule == UNARY_OPERAND_TYPES.end() || contains(rule->second, type);
}

bool binaryApplies(const std::string& op, const std::string& type) {
    auto needed = BINARY_OPERAND_TYPES_NEEDED.find(op);
    if (needed != BINARY_OPERAND_TYPES_NEEDED.end() && !contains(needed->second, type)) {
        return false;
    }
    auto refused = BINARY_OPERAND_TYPES_REFUSED.find(op);
    return refused == BINARY_OPERAND_TYPES_REFUSED.end() || !contains(refused->second, type);
}

bool isComparison(const std::string& op) {
    return op == "==" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=";
}

// A comparison keeps its operands' type, except where the generated code
// computes a 0/1 flag from operands of another kind: doubles and strings.
std::string binaryResultType(const std::string& op, const std::string& operandType) {
    if (isComparison(op) && (operandType == "double" || operandType == "string")) {
        return "boolean";
    }
    return operandType;
}

} // namespace

// UnaryOp("!" | "-" | "+"): operand, typed before the operator
std::string SemanticAnalyzer::inferUnaryOpType(Node* node, OperandTypes operands) {
    if (node->getChildren().size() != 1) {
        Error::semantic("Invalid unary expression.", node->getLine());
        return "";
    }
    const std::string& type = operands[0];
    if (type.empty()) {
        return "";
    }
    if (!unaryApplies(node->getStringValue(), type)) {
        reportInapplicableOperator(node->getStringValue(), type, node->getLine());
        return "";
    }
    return setExpressionType(node, type);
}

// BinaryOp(op): left right, both typed before the operator
std::string SemanticAnalyzer::inferBinaryOpType(Node* node, OperandTypes operands) {
    const auto& children = node->getChildren();
    if (children.size() != 2) {
        Error::semantic("Invalid binary expression.", node->getLine());
        return "";
    }
    const std::string& left = operands[0];
    const std::string& right = operands[1];
    if (left.empty() || right.empty()) {
        return "";
    }
    if (left != right) {
        Error::semantic("Different types of operands can't be used in the binary operation."
                        " Left operand type: '" +
                            left + "', right operand type: '" + right + "'.",
                        node->getLine());
        return "";
    }
    const std::string& op = node->getStringValue();
    if (!binaryApplies(op, left)) {
        reportInapplicableOperator(op, left, node->getLine());
        return "";
    }
    return setExpressionType(node, binaryResultType(op, left));
}

void SemanticAnalyzer::reportInapplicableOperator(const std::string& op,
                                                  const std::string& type, int line) const {
    Error::semantic("Operator '" + op + "' cannot be applied to type '" + type + "'.", line);
}
