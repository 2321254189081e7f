// Operator typing. Operands must have equal types (there are no implicit
// conversions) and the operator must be one the code generator computes
// correctly for that type; otherwise the program would run and print garbage.
#include "semantic_analyzer/semanticAnalyzer.h"

#include "shared/error/error.h"
#include "shared/operators/operators.h"

namespace {

// The operator table says which operand types each operator takes; an
// operator it does not list is not refused here.
bool unaryApplies(const std::string& op, const std::string& type) {
    const Operators::Operator* row = Operators::findUnary(op);
    return !row || Operators::accepts(*row, type);
}

bool binaryApplies(const std::string& op, const std::string& type) {
    const Operators::Operator* row = Operators::findBinary(op);
    return !row || Operators::accepts(*row, type);
}

// A comparison keeps its operands' type, except where the generated code
// computes a 0/1 flag from operands of another kind: doubles and strings.
std::string binaryResultType(const std::string& op, const std::string& operandType) {
    const Operators::Operator* row = Operators::findBinary(op);
    if (row && row->result == Operators::ResultType::Comparison &&
        (operandType == "double" || operandType == "string")) {
        return "boolean";
    }
    return operandType;
}

} // namespace

// UnaryOp("!" | "-" | "+"): operand, typed before the operator
std::string SemanticAnalyzer::inferUnaryOpType(Node* node, OperandTypes operands) {
    if (node->getChildren().size() != 1) {
        Error::semantic("Invalid unary expression.", node->where());
        return "";
    }
    const std::string& type = operands[0];
    if (type.empty()) {
        return "";
    }
    if (!unaryApplies(node->getStringValue(), type)) {
        reportInapplicableOperator(node->getStringValue(), type, node->where());
        return "";
    }
    return setExpressionType(node, type);
}

// BinaryOp(op): left right, both typed before the operator
std::string SemanticAnalyzer::inferBinaryOpType(Node* node, OperandTypes operands) {
    const auto& children = node->getChildren();
    if (children.size() != 2) {
        Error::semantic("Invalid binary expression.", node->where());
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
                        node->where());
        return "";
    }
    const std::string& op = node->getStringValue();
    if (!binaryApplies(op, left)) {
        reportInapplicableOperator(op, left, node->where());
        return "";
    }
    return setExpressionType(node, binaryResultType(op, left));
}

void SemanticAnalyzer::reportInapplicableOperator(const std::string& op,
                                                  const std::string& type,
                                                  const SourceRange& where) const {
    Error::semantic("Operator '" + op + "' cannot be applied to type '" + type + "'.", where);
}
