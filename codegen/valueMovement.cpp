// Value movement: every operand is a literal, a name with a frame slot or an
// element access name[index], loaded into a register or stored from one.
// Element addresses use %r10 (the array's base) and %r11 (the index).
#include "codegen/codeGenerator.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Whether an index is an integer literal in [0, length).
bool isIndexKnownInRange(const IROperand& index, int length) {
    return index.kind == IROperandKind::Integer && index.value >= 0 && index.value < length;
}

} // namespace

void CodeGenerator::ValueMovement::loadValue(const IROperand& value, Register target) {
    switch (value.kind) {
    case IROperandKind::True:
        generator.emit(Opcode::Movq, immediate(1), reg(target));
        return;
    case IROperandKind::False:
        generator.emit(Opcode::Xorq, reg(target), reg(target));
        return;
    case IROperandKind::Integer:
        // Written as the program spelt it: the assembler reads it the same.
        generator.emit(Opcode::Movq, immediate(value.value, value.text), reg(target));
        return;
    case IROperandKind::String:
        // Frame planning pools every string literal an instruction holds.
        if (value.poolNumber == IRValue::NOT_POOLED) {
            throw std::logic_error("string literal not pooled: " + std::string(value.text));
        }
        generator.emit(Opcode::Leaq, poolEntry(LabelKind::StringPool, value.poolNumber), reg(target));
        return;
    case IROperandKind::Character:
        generator.emit(Opcode::Movq, immediate(value.value), reg(target));
        return;
    case IROperandKind::Element:
        generator.emit(Opcode::Movq, elementAddress(value), reg(target));
        return;
    case IROperandKind::Double:
    case IROperandKind::Name:
        break;
    }
    if (!value.slot) {
        throw std::runtime_error("unknown IR value: " + std::string(value.text));
    }
    if (const Register held = registerOf(value, context); held != Register::None) {
        if (held != target) {
            generator.emit(Opcode::Movq, reg(held), reg(target));
        }
        return;
    }
    generator.emit(Opcode::Movq, frameSlot(*value.slot), reg(target));
}

// Integer literals count as doubles here, so d + 1 needs no conversion.
void CodeGenerator::ValueMovement::loadDouble(const IROperand& value, Register target) {
    if (value.kind == IROperandKind::Double || value.kind == IROperandKind::Integer) {
        generator.emit(Opcode::Movsd, poolEntry(LabelKind::DoublePool, generator.pools.internDouble(value.text)),
             reg(target));
        return;
    }
    if (value.kind == IROperandKind::Element) {
        generator.emit(Opcode::Movsd, elementAddress(value), reg(target));
        return;
    }
    if (!value.slot) {
        throw std::runtime_error("unknown double IR value: " + std::string(value.text));
    }
    // A double held in a general register moves bit for bit.
    if (const Register held = registerOf(value, context); held != Register::None) {
        if (held != target) {
            generator.emit(isXmm(held) ? Opcode::Movapd : Opcode::Movq, reg(held), reg(target));
        }
        return;
    }
    generator.emit(Opcode::Movsd, frameSlot(*value.slot), reg(target));
}

void CodeGenerator::ValueMovement::storeValue(const IROperand& name, Register source) {
    if (name.kind == IROperandKind::Element) {
        const Operand address = elementAddress(name);
        generator.emit(Opcode::Movq, reg(source), address);
        return;
    }
    if (!name.slot) {
        throw std::runtime_error("no stack slot for IR value: " + std::string(name.text));
    }
    if (const Register held = registerOf(name, context); held != Register::None) {
        if (held != source) {
            generator.emit(Opcode::Movq, reg(source), reg(held));
        }
        return;
    }
    generator.emit(Opcode::Movq, reg(source), frameSlot(*name.slot));
}

void CodeGenerator::ValueMovement::storeDouble(const IROperand& name, Register source) {
    if (name.kind == IROperandKind::Element) {
        const Operand address = elementAddress(name);
        generator.emit(Opcode::Movsd, reg(source), address);
        return;
    }
    if (!name.slot) {
        throw std::runtime_error("no stack slot for double IR value: " + std::string(name.text));
    }
    if (const Register held = registerOf(name, context); held != Register::None) {
        if (held != source) {
            generator.emit(isXmm(held) ? Opcode::Movapd : Opcode::Movq, reg(source), reg(held));
        }
        return;
    }
    generator.emit(Opcode::Movsd, reg(source), frameSlot(*name.slot));
}

// The element's address as an operand. The plain back end leaves the base
// in %r10 and the index in %r11: "(%r10,%r11,8)". The optimizing one uses an
// index register as it is, and a literal index in range as a displacement.
// An index that is not a literal known to be in range is checked first.
Operand CodeGenerator::ValueMovement::elementAddress(const IROperand& element) {
    const int length = element.slot ? context.frame[*element.slot].arrayLength : 0;
    if (length == 0) {
        throw std::runtime_error("unknown array: " + std::string(element.arrayName));
    }
    const IROperand index = element.indexOperand();
    const bool proven = isProvenInRange(element);
    if (generator.optimize) {
        if (isIndexKnownInRange(index, length)) {
            return frameSlot(*element.slot, 8 * index.value);
        }
        const Register held = registerOf(index, context);
        if (held != Register::None && !isXmm(held)) {
            if (!proven) {
                emitIndexCheck(length, held);
            }
            return frameSlot(*element.slot, 0, held);
        }
    }
    loadValue(index, Register::R11);
    if (!isIndexKnownInRange(index, length) && !proven) {
        emitIndexCheck(length, Register::R11);
    }
    generator.emit(Opcode::Leaq, frameSlot(*element.slot), reg(Register::R10));
    return memory(Register::R10, 0, Register::R11, 8);
}

// With -O: whether the optimiser marked this access of the instruction
// being written as in range. The access may be a copy of the
// instruction's operand (selection rewrites pairs): the same text at the
// same point reads the same index.
bool CodeGenerator::ValueMovement::isProvenInRange(const IROperand& element) const {
    if (context.currentInstruction >= context.indexesInRange.size()) {
        return false;
    }
    const StructuredInstruction& instruction = generator.instructions[context.currentInstruction];
    const std::uint8_t flags = context.indexesInRange[context.currentInstruction];
    const auto is = [&](const IROperand& operand, std::uint8_t flag) {
        return (flags & flag) && operand.kind == IROperandKind::Element &&
               operand.text == element.text;
    };
    return is(instruction.destination, DESTINATION_IN_RANGE) ||
           is(instruction.left, LEFT_IN_RANGE) || is(instruction.right, RIGHT_IN_RANGE);
}

// One unsigned comparison also catches negative indexes. The failing branch
// goes to the function's exit for that length, index register and line, out
// of the straight-line path.
void CodeGenerator::ValueMovement::emitIndexCheck(int length, Register index) {
    const IndexExit exit{length, index, generator.lines.current()};
    if (plannedExits.insert(exit).second) {
        indexErrorExits.push_back(exit);
    }
    generator.emit(Opcode::Cmpq, immediate(length), reg(index));
    generator.emitConditional(Opcode::Jcc, Condition::AboveOrEqual,
                    indexExit(length, index, static_cast<std::uint32_t>(exit.line)));
}

// Each exit passes the bad index, the length and the line to the runtime, which
// reports them and ends the program. The stack is aligned here as at every
// call.
void CodeGenerator::ValueMovement::emitIndexErrorExits() {
    if (!indexErrorExits.empty()) {
        generator.lines.noteSourceNamed();
    }
    for (const IndexExit& exit : indexErrorExits) {
        generator.emitLabel(indexExit(exit.length, exit.index, static_cast<std::uint32_t>(exit.line)));
        if (exit.index != Register::Rdi) {
            generator.emit(Opcode::Movq, reg(exit.index), reg(Register::Rdi));
        }
        generator.emit(Opcode::Movq, immediate(exit.length), reg(Register::Rsi));
        generator.emit(Opcode::Movq, immediate(exit.line), reg(Register::Rdx));
        generator.emit(Opcode::Call, runtimeFunction("index_error"));
    }
}
