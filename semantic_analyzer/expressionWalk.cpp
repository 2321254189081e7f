// The walk that types an expression. Operators are typed bottom-up on an
// explicit stack, since operator chains nest without bound: a long chain is
// a tree as deep as it is long. Everything else types what it holds itself:
// names and literals of its own, or, for a call, whole argument expressions
// that are walked in turn and nest only as deep as the parser lets them.
// Operands are typed left to right before their operator, so diagnostics
// come in the order a recursive descent would give them.
#include "semantic_analyzer/semanticAnalyzer.h"

#include "shared/ast/treeWalk.h"

#include <utility>
#include <vector>

namespace {

// The operands typed before an operator; an operator of the wrong arity
// gets none, and its own rule reports it.
std::span<Node* const> operandsOf(const Node* node) {
    const std::vector<Node*>& children = node->getChildren();
    const std::string& kind = node->getKind();
    if ((kind == "UnaryOp" && children.size() == 1) ||
        (kind == "BinaryOp" && children.size() == 2)) {
        return children;
    }
    return {};
}

} // namespace

// The types of the operands waiting for their operator sit on a stack, the
// rightmost on top.
class SemanticAnalyzer::ExpressionTyping {
public:
    explicit ExpressionTyping(SemanticAnalyzer& analyzer) : analyzer(analyzer) {}

    std::span<Node* const> enter(const TreeStep& step) { return operandsOf(step.node); }

    void leave(const TreeStep& step, std::span<Node* const> operands) {
        const std::size_t count = operands.size();
        const OperandTypes operandTypes(types.end() - static_cast<std::ptrdiff_t>(count), count);
        std::string type = analyzer.inferNodeType(step.node, operandTypes);
        types.resize(types.size() - count);
        types.push_back(std::move(type));
    }

    std::string result() const { return types.back(); }

private:
    SemanticAnalyzer& analyzer;
    std::vector<std::string> types;
};

std::string SemanticAnalyzer::inferExpressionType(Node* expression) {
    if (!expression) {
        return "";
    }
    ExpressionTyping typing(*this);
    walkTree(expression, typing);
    return typing.result();
}
