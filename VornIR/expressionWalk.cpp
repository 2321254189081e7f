// The walk that lowers an expression. Operators are lowered bottom-up on an
// explicit stack, since operator chains nest without bound: a long chain is
// a tree as deep as it is long. Everything else lowers what it holds itself:
// names and literals of its own, or, for a call, whole argument expressions
// that are walked in turn and nest only as deep as the parser lets them.
// Operands are lowered left to right before their operator takes its
// temporary, so temporaries are numbered as a recursive descent would.
#include "VornIR/VornIR.h"

#include "shared/ast/treeWalk.h"

#include <utility>
#include <vector>

// The values of the operands waiting for their operator sit on a stack, the
// rightmost on top.
class VornIR::ExpressionLowering {
public:
    explicit ExpressionLowering(VornIR& lowering) : lowering(lowering) {}

    std::span<Node* const> enter(const TreeStep& step) { return operandsOf(step.node); }

    void leave(const TreeStep& step, std::span<Node* const> operands) {
        const std::size_t count = operands.size();
        const Operands operandValues(values.end() - static_cast<std::ptrdiff_t>(count), count);
        std::string value = lowering.value(step.node, operandValues);
        values.resize(values.size() - count);
        values.push_back(std::move(value));
    }

    std::string result() const { return values.back(); }

private:
    VornIR& lowering;
    std::vector<std::string> values;
};

std::string VornIR::expression(Node* node) {
    ExpressionLowering lowering(*this);
    walkTree(node, lowering);
    return lowering.result();
}
