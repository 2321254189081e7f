// Constant folding and propagation within each block. Only what a block
// shows is used: a name's literal is known from the copy that wrote it
// until it is written again, so nothing depends on paths between blocks.
#include "optimizer/folding.h"
#include "optimizer/nameFacts.h"
#include "optimizer/passes.h"

namespace Optimizer {
namespace {

bool foldInstruction(TextArena& texts, StructuredInstruction& instruction) {
    if (instruction.destination.kind != IROperandKind::Name || !instruction.operatorRow) {
        return false;
    }
    std::optional<IROperand> value;
    if (instruction.form == IRForm::BinaryOperation && instruction.left.isLiteral() &&
        instruction.right.isLiteral()) {
        value = foldBinary(texts, *instruction.operatorRow, instruction.left, instruction.right);
    } else if (instruction.form == IRForm::UnaryOperation && instruction.left.isLiteral()) {
        value = foldUnary(texts, *instruction.operatorRow, instruction.left);
    }
    if (!value) {
        return false;
    }
    turnIntoCopy(instruction, std::move(*value));
    return true;
}

// The literal each name holds, as far as the block shows.
using Literals = NameFacts<IROperand>;

bool propagateInBlock(TextArena& texts, Block& block, Literals& literals) {
    literals.clear();
    bool changed = false;
    for (Instruction& instruction : block.instructions) {
        StructuredInstruction& code = instruction.code;
        forEachValueRead(code, [&](IROperand& operand) {
            if (operand.kind != IROperandKind::Name) {
                return;
            }
            if (const IROperand* known = literals.find(numberOf(operand))) {
                operand = *known;
                changed = true;
            }
        });
        changed = foldInstruction(texts, code) || changed;
        if (const IROperand* name = writtenName(code)) {
            if (code.form == IRForm::Copy && code.left.isLiteral()) {
                literals.at(numberOf(*name)) = code.left;
            } else {
                literals.erase(numberOf(*name));
            }
        }
    }
    return changed;
}

} // namespace

bool propagateConstants(Function& function) {
    Literals literals(function.nameCount);
    return changeEachBlock(function, [&](Block& block) {
        return propagateInBlock(function.texts, block, literals);
    });
}

} // namespace Optimizer
