#pragma once

// What an instruction reads and writes, in the terms every pass shares.
// Names are told apart by their number (see Function): every name operand,
// and every element's array, carries it in its slot.
#include "optimizer/textArena.h"
#include "shared/vornir-cfg/ir-structured.h"

#include <cstdint>
#include <string>

namespace Optimizer {

using NameNumber = std::uint32_t;

// The number of a name operand, or of an element's array.
inline NameNumber numberOf(const IROperand& operand) { return *operand.slot; }

// Whether the form reads its left operand as a value.
bool readsLeft(IRForm form);

// The value operands the instruction reads as a whole (left, right): the
// ones a pass may replace by a literal or another name.
template <typename Visit>
void forEachValueRead(StructuredInstruction& instruction, Visit visit) {
    if (readsLeft(instruction.form)) {
        visit(instruction.left);
    }
    if (instruction.form == IRForm::BinaryOperation) {
        visit(instruction.right);
    }
}

template <typename Visit>
void visitNames(const IROperand& operand, Visit& visit) {
    if (operand.kind == IROperandKind::Name) {
        visit(numberOf(operand));
    } else if (operand.kind == IROperandKind::Element) {
        visit(numberOf(operand));
        visitNames(operand.indexOperand(), visit);
    }
}

// The number of every name the instruction reads, elements' arrays and
// indexes included.
template <typename Visit>
void forEachNameRead(const StructuredInstruction& instruction, Visit visit) {
    if (readsLeft(instruction.form)) {
        visitNames(instruction.left, visit);
    }
    if (instruction.form == IRForm::BinaryOperation) {
        visitNames(instruction.right, visit);
    }
    if (instruction.destination.kind == IROperandKind::Element) {
        visitNames(instruction.destination, visit);
    }
}

// The name the instruction writes as a whole value (its destination), or
// nullptr (an element store, a jump, an argument).
const IROperand* writtenName(const StructuredInstruction& instruction);
// Whether leaving the instruction out could change what the program does
// beyond the value it writes: calls, arguments, jumps, element accesses
// (their bounds checks) and a division that may trap.
bool hasEffect(const StructuredInstruction& instruction);

// The only ways to give an operand a text of its own: the text is kept in
// the function's arena, which the operand must not outlive. A literal has
// its kind's type, a new name the type it is given.
IROperand literalOperand(TextArena& texts, IROperandKind kind, std::string text);
IROperand nameOperand(TextArena& texts, std::string name, IRValueType type);
// The element of the same array at `index`: the only way to make a new
// element text.
IROperand elementOperand(TextArena& texts, const IROperand& element, IROperand index);
// dest = value, in place of whatever the instruction was.
void turnIntoCopy(StructuredInstruction& instruction, IROperand value);
// A copy of a signed number ("x = -1") has always reached the back end as
// its text reads: the sign as an operator applied to the number. Such a
// copy is given that form, and keeps its code.
void spellSignAsOperator(StructuredInstruction& copy);

// The one index of an element operand, as an operand of its own. The
// passes reach an index only through this and elementOperand.
IROperand elementIndex(const IROperand& element);

// Each element the instruction reads or stores into, given as the element
// and its index: `replacement(index)` returns the operand to use as the
// index instead, or nullptr to keep it. The element's array is left alone.
// True if any index was replaced.
template <typename Replacement>
bool replaceElementIndexes(TextArena& texts, StructuredInstruction& instruction,
                           Replacement replacement) {
    bool replaced = false;
    const auto visit = [&](IROperand& operand) {
        if (operand.kind != IROperandKind::Element) {
            return;
        }
        if (const IROperand* index = replacement(elementIndex(operand))) {
            operand = elementOperand(texts, operand, *index);
            replaced = true;
        }
    };
    forEachValueRead(instruction, visit);
    visit(instruction.destination);
    return replaced;
}

} // namespace Optimizer
