// Conditions and loop headers. The lowering jumps on the negation of each
// condition, so a condition must be an integer-like value.
#include "semantic_analyzer/semanticAnalyzer.h"

#include "shared/error/error.h"

namespace {

// Values that can stand alone in a for header without being statements.
// A call is left out: standing there it is a statement.
bool isExpressionKind(NodeKind kind) {
    return kind == NodeKind::IntLiteral || kind == NodeKind::DecimalLiteral ||
           kind == NodeKind::CharacterLiteral || kind == NodeKind::StringLiteral ||
           kind == NodeKind::BooleanLiteral || kind == NodeKind::Identifier ||
           kind == NodeKind::ArrayAccess || kind == NodeKind::UnaryOp ||
           kind == NodeKind::BinaryOp || kind == NodeKind::ParenthesizedExpression;
}

} // namespace

// IfStatement: condition Block [ElseIfList] [ElseClause]
// ElseIfClause: condition Block
// WhileStatement: condition Block
void SemanticAnalyzer::visitConditional(Node* node) {
    const auto& children = node->getChildren();
    if (children.empty()) {
        return;
    }
    checkCondition(children[0]);
    for (std::size_t i = 1; i < children.size(); ++i) {
        visit(children[i]);
    }
}

// ForStatement: ForInit ForCondition ForUpdate Block
void SemanticAnalyzer::visitForStatement(Node* node) {
    for (Node* child : node->getChildren()) {
        const NodeKind kind = child->getNodeKind();
        if (kind == NodeKind::ForCondition) {
            for (Node* condition : child->getChildren()) {
                checkCondition(condition);
            }
        } else if (kind == NodeKind::ForInit || kind == NodeKind::ForUpdate) {
            visitForClause(child);
        } else {
            visit(child);
        }
    }
}

// ForInit: [Declaration | assignment | increment | decrement | expression]
// ForUpdate: [assignment | increment | decrement | expression]
void SemanticAnalyzer::visitForClause(Node* clause) {
    for (Node* child : clause->getChildren()) {
        if (isExpressionKind(child->getNodeKind())) {
            inferExpressionType(child);
        } else {
            visit(child);
        }
    }
}

// A condition is tested as a 64-bit integer: a void call has no value, and
// a double's bits are not its truth.
void SemanticAnalyzer::checkCondition(Node* condition) {
    const std::string type = inferExpressionType(condition);
    if (type == "void" || type == "double") {
        Error::semantic("Condition has unsupported type '" + type + "'.", condition->where());
    }
}
