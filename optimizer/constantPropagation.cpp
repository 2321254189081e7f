// Constant folding and propagation within each block. Only what a block
// shows is used: a name's literal is known from the copy that wrote it
// until it is written again, so nothing depends on paths between blocks.
#include "optimizer/folding.h"
#include "optimizer/operands.h"
#include "optimizer/passes.h"

#include <unordered_map>

namespace Optimizer {
namespace {

bool foldInstruction(StructuredInstruction& instruction) {
    if (instruction.destination.kind != IROperandKind::Name || !instruction.operatorRow) {
        return false;
    }
    std::optional<IROperand> value;
    if (instruction.form == IRForm::BinaryOperation && instruction.left.isLiteral() &&
        instruction.right.isLiteral()) {
        value = foldBinary(*instruction.operatorRow, instruction.left, instruction.right);
    } else if (instruction.form == IRForm::UnaryOperation && instruction.left.isLiteral()) {
        value = foldUnary(*instruction.operatorRow, instruction.left);
    }
    if (!value) {
        return false;
    }
    turnIntoCopy(instruction, std::move(*value));
    return true;
}

bool propagateInBlock(Block& block) {
    std::unordered_map<std::string, IROperand> literals;
    bool changed = false;
    for (Instruction& instruction : block.instructions) {
        StructuredInstruction& code = instruction.code;
        forEachValueRead(code, [&](IROperand& operand) {
            if (operand.kind != IROperandKind::Name) {
                return;
            }
            const auto known = literals.find(operand.text);
            if (known != literals.end()) {
                operand = known->second;
                changed = true;
            }
        });
        changed = foldInstruction(code) || changed;
        if (const std::string* name = writtenName(code)) {
            if (code.form == IRForm::Copy && code.left.isLiteral()) {
                literals[*name] = code.left;
            } else {
                literals.erase(*name);
            }
        }
    }
    return changed;
}

} // namespace

bool propagateConstants(Function& function) { return changeEachBlock(function, propagateInBlock); }

} // namespace Optimizer
