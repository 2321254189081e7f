// Constant folding and propagation within each block. Only what a block
// shows is used: a name's literal is known from the copy that wrote it
// until it is written again, so nothing depends on paths between blocks.
// A known integer also takes an index's place; an operation with a neutral
// literal (x + 0) becomes a copy.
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
    } else if (instruction.form == IRForm::BinaryOperation) {
        value = binaryIdentity(instruction.op, instruction.left, instruction.right);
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

// The integer literal an index name holds, or nullptr: only an integer is
// an index, and the back end reads one in range as an offset.
const IROperand* knownIndex(const IROperand& index, Literals& literals) {
    if (index.kind != IROperandKind::Name) {
        return nullptr;
    }
    const IROperand* known = literals.find(numberOf(index));
    return known && known->kind == IROperandKind::Integer ? known : nullptr;
}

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
        changed = replaceElementIndexes(texts, code, [&](const IROperand& index) {
            return knownIndex(index, literals);
        }) || changed;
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
