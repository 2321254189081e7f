// Value movement: every operand is a literal, a name with a frame slot or an
// element access name[index], loaded into a register or stored from one.
// Element addresses use %r10 (the array's base) and %r11 (the index).
#include "codegen/codeGenerator.h"

#include "codegen/indexRanges.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace {

// Whether an index is an integer literal in [0, length).
bool isIndexKnownInRange(const IROperand& index, int length) {
    if (index.kind != IROperandKind::Integer) {
        return false;
    }
    const std::string_view text = index.text;
    const std::size_t start = text[0] == '+' ? 1 : 0;
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data() + start, end, value);
    return result.ec == std::errc() && result.ptr == end && value >= 0 && value < length;
}

} // namespace

// The code of a character literal: its one character as an unsigned byte,
// or the character an escape stands for.
int CodeGenerator::characterCode(std::string_view literal) {
    const unsigned char code = static_cast<unsigned char>(literal[1]);
    if (code == '\\' && literal.size() > 3) {
        return static_cast<unsigned char>(decodeIrEscape(literal[2]));
    }
    return code;
}

std::string_view CodeGenerator::registerOf(const IROperand& operand,
                                           const FunctionContext& context) const {
    if (operand.kind != IROperandKind::Name || !operand.slot || context.registers.empty()) {
        return {};
    }
    return context.registers[*operand.slot];
}

void CodeGenerator::loadValue(const IROperand& value, std::string_view reg,
                              FunctionContext& context) {
    switch (value.kind) {
    case IROperandKind::True:
        emitLine("movq $1, ", reg);
        return;
    case IROperandKind::False:
        emitLine("xorq ", reg, ", ", reg);
        return;
    case IROperandKind::Integer:
        emitLine("movq $", value.text, ", ", reg);
        return;
    case IROperandKind::String:
        // Frame planning pools every string literal an instruction holds.
        if (value.poolNumber == IRValue::NOT_POOLED) {
            throw std::logic_error("string literal not pooled: " + std::string(value.text));
        }
        emitLine("leaq .LC", Decimal(value.poolNumber), "(%rip), ", reg);
        return;
    case IROperandKind::Character:
        // Two quotes with nothing between them are no character.
        if (value.text.size() > 2) {
            emitLine("movq $", Decimal(characterCode(value.text)), ", ", reg);
            return;
        }
        break;
    case IROperandKind::Element:
        emitLine("movq ", elementAddress(value, context), ", ", reg);
        return;
    case IROperandKind::Double:
    case IROperandKind::Name:
        break;
    }
    if (!value.slot) {
        throw std::runtime_error("unknown IR value: " + std::string(value.text));
    }
    if (const std::string_view held = registerOf(value, context); !held.empty()) {
        if (held != reg) {
            emitLine("movq ", held, ", ", reg);
        }
        return;
    }
    emitLine("movq ", context.slots[*value.slot].address, ", ", reg);
}

// Integer literals count as doubles here, so d + 1 needs no conversion.
void CodeGenerator::loadDouble(const IROperand& value, std::string_view reg,
                               FunctionContext& context) {
    if (value.kind == IROperandKind::Double || value.kind == IROperandKind::Integer) {
        emitLine("movsd ", internDouble(value.text), "(%rip), ", reg);
        return;
    }
    if (value.kind == IROperandKind::Element) {
        emitLine("movsd ", elementAddress(value, context), ", ", reg);
        return;
    }
    if (!value.slot) {
        throw std::runtime_error("unknown double IR value: " + std::string(value.text));
    }
    // A double held in a general register moves bit for bit.
    if (const std::string_view held = registerOf(value, context); !held.empty()) {
        if (held != reg) {
            emitLine(held.starts_with("%xmm") ? "movapd " : "movq ", held, ", ", reg);
        }
        return;
    }
    emitLine("movsd ", context.slots[*value.slot].address, ", ", reg);
}

void CodeGenerator::storeValue(const IROperand& name, std::string_view reg,
                               FunctionContext& context) {
    if (name.kind == IROperandKind::Element) {
        emitLine("movq ", reg, ", ", elementAddress(name, context));
        return;
    }
    if (!name.slot) {
        throw std::runtime_error("no stack slot for IR value: " + std::string(name.text));
    }
    if (const std::string_view held = registerOf(name, context); !held.empty()) {
        if (held != reg) {
            emitLine("movq ", reg, ", ", held);
        }
        return;
    }
    emitLine("movq ", reg, ", ", context.slots[*name.slot].address);
}

void CodeGenerator::storeDouble(const IROperand& name, std::string_view reg,
                                FunctionContext& context) {
    if (name.kind == IROperandKind::Element) {
        emitLine("movsd ", reg, ", ", elementAddress(name, context));
        return;
    }
    if (!name.slot) {
        throw std::runtime_error("no stack slot for double IR value: " + std::string(name.text));
    }
    if (const std::string_view held = registerOf(name, context); !held.empty()) {
        if (held != reg) {
            emitLine(held.starts_with("%xmm") ? "movapd " : "movq ", reg, ", ", held);
        }
        return;
    }
    emitLine("movsd ", reg, ", ", context.slots[*name.slot].address);
}

// The element's address as an operand. The plain back end leaves the base
// in %r10 and the index in %r11: "(%r10,%r11,8)". The optimising one uses an
// index register as it is, and a literal index in range as a displacement.
// An index that is not a literal known to be in range is checked first.
CodeGenerator::ElementAddress CodeGenerator::elementAddress(const IROperand& element,
                                                           FunctionContext& context) {
    const int length = element.slot ? context.slots[*element.slot].arrayLength : 0;
    if (length == 0) {
        throw std::runtime_error("unknown array: " + std::string(element.arrayName));
    }
    const IROperand index = element.indexOperand();
    const FrameSlot& array = context.slots[*element.slot];
    const bool proven = isProvenInRange(element, context);
    ElementAddress address;
    if (optimize) {
        if (isIndexKnownInRange(index, length)) {
            const std::int64_t offset = array.offset + 8 * std::stoll(std::string(index.text));
            address += Decimal(offset);
            address += "(%rbp)";
            return address;
        }
        const std::string_view held = registerOf(index, context);
        if (!held.empty() && !held.starts_with("%xmm")) {
            if (!proven) {
                emitIndexCheck(length, held, context);
            }
            address += Decimal(array.offset);
            address += "(%rbp,";
            address += held;
            address += ",8)";
            return address;
        }
    }
    loadValue(index, "%r11", context);
    if (!isIndexKnownInRange(index, length) && !proven) {
        emitIndexCheck(length, "%r11", context);
    }
    emitLine("leaq ", array.address, ", %r10");
    address += "(%r10,%r11,8)";
    return address;
}

// With -O: whether the range analysis proved this access of the
// instruction being written in range. The access may be a copy of the
// instruction's operand (selection rewrites pairs): the same text at the
// same point reads the same index.
bool CodeGenerator::isProvenInRange(const IROperand& element,
                                    const FunctionContext& context) const {
    if (context.currentInstruction >= context.indexesInRange.size()) {
        return false;
    }
    const StructuredInstruction& instruction = instructions[context.currentInstruction];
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
// of the straight-line path; its label and check are made once, with the exit.
void CodeGenerator::emitIndexCheck(int length, std::string_view index, FunctionContext& context) {
    const IndexExit exit{length, index, currentLine};
    if (!context.lastExit || context.lastExit->first != exit) {
        auto planned = context.plannedExits.find(exit);
        if (planned == context.plannedExits.end()) {
            std::string label = indexExitLabel(context, exit);
            std::string check = "\tcmpq $" + std::to_string(length) + ", " + std::string(index) +
                                "\n\tjae " + label + "\n";
            context.indexErrorExits.push_back(exit);
            planned = context.plannedExits
                          .emplace(exit, PlannedExit{std::move(label), std::move(check)})
                          .first;
        }
        context.lastExit = &*planned;
    }
    write(context.lastExit->second.check);
}

// .Lf_index_error_N_at7 for an index in %r11 on line 7,
// .Lf_index_error_N_rbx_at7 for one in %rbx.
std::string CodeGenerator::indexExitLabel(const FunctionContext& context, const IndexExit& exit) {
    std::string label = ".L" + context.name + "_index_error_" + std::to_string(exit.length);
    if (exit.index != "%r11") {
        label += "_" + std::string(exit.index.substr(1));
    }
    return label + "_at" + std::to_string(exit.line);
}

// Each exit passes the bad index, the length and the line to the runtime, which
// reports them and ends the program. The stack is aligned here as at every
// call.
void CodeGenerator::emitIndexErrorExits(const FunctionContext& context) {
    namesSource = namesSource || !context.indexErrorExits.empty();
    for (const IndexExit& exit : context.indexErrorExits) {
        emitLabel(context.plannedExits.at(exit).label);
        if (exit.index != "%rdi") {
            emitLine("movq ", exit.index, ", %rdi");
        }
        emitLine("movq $", Decimal(exit.length), ", %rsi");
        emitLine("movq $", Decimal(exit.line), ", %rdx");
        emitLine("call vorn_index_error@PLT");
    }
}
