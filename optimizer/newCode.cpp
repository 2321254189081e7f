// Fresh names, block numbers and instructions for passes that write code.
#include "optimizer/newCode.h"

#include "optimizer/operands.h"
#include "optimizer/recursionFacts.h"

#include <algorithm>

namespace Optimizer {

// Collects names both read and written, as copies, so the set does not depend on instructions a
// pass later changes or removes.
void FreshNames::gatherUsedNames() {
    for (const Block& block : function.blocks) {
        for (const Instruction& instruction : block.instructions) {
            forEachNameReadText(instruction.code, [&](std::string_view name) { used.emplace(name); });
            if (const std::string_view* name = writtenNameText(instruction.code)) {
                used.emplace(*name);
            }
        }
    }
}

std::string FreshNames::next() {
    // An empty set means nothing has been gathered yet. The name returned is itself added, so the
    // function is scanned only once, even if it uses no names.
    if (used.empty()) {
        gatherUsedNames();
    }
    std::string name;
    // The insertion both tests and reserves the name: with prefix `t` and `t0` and `t1` in use,
    // the first call returns `t2`, and the next starts at `t3`.
    do {
        name = prefix + std::to_string(counter++);
    } while (!used.insert(name).second);
    return name;
}

int FreshBlockNumbers::next() {
    // Zero stands for not scanned yet. If the largest number is 7, calls return 8, then 9, without
    // looking at the blocks again.
    if (last == 0) {
        for (const Block& block : function.blocks) {
            last = std::max(last, block.number);
        }
    }
    return ++last;
}

namespace {

Instruction newInstruction(StructuredInstruction code, int sourceLine) {
    code.line = sourceLine;
    return {std::move(code), false, false};
}

} // namespace

Instruction jumpInstruction(int target, int sourceLine) {
    StructuredInstruction jump;
    jump.form = IRForm::Jump;
    jump.target = target;
    return newInstruction(std::move(jump), sourceLine);
}

Instruction conditionalJumpInstruction(const IROperand& condition, int target, int sourceLine) {
    StructuredInstruction jump;
    jump.form = IRForm::ConditionalJump;
    jump.left = condition;
    jump.target = target;
    return newInstruction(std::move(jump), sourceLine);
}

Instruction copyInstruction(const IROperand& destination, const IROperand& value,
                            int sourceLine) {
    StructuredInstruction copy;
    copy.form = IRForm::Copy;
    copy.destination = destination;
    copy.left = value;
    spellSignAsOperator(copy);
    return newInstruction(std::move(copy), sourceLine);
}

Instruction operationInstruction(const IROperand& destination, const IROperand& left,
                                 const Operators::Operator& op, const IROperand& right,
                                 int sourceLine) {
    StructuredInstruction operation;
    operation.form = IRForm::BinaryOperation;
    operation.destination = destination;
    operation.left = left;
    operation.op = op.spelling;
    // Only the address is kept, so `op` must outlive the instruction; a temporary operator would
    // leave it dangling.
    operation.operatorRow = &op;
    operation.right = right;
    return newInstruction(std::move(operation), sourceLine);
}

} // namespace Optimizer
