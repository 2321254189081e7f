// Value movement: every operand is a literal, a name with a frame slot or an
// element access name[index], loaded into a register or stored from one.
// Element addresses use %r10 (the array's base) and %r11 (the index).
#include "codegen/codeGenerator.h"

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
        emitLine("leaq ", stringLabels.at(value.text), "(%rip), ", reg);
        return;
    case IROperandKind::Character:
        // Two quotes with nothing between them are no character.
        if (value.text.size() > 2) {
            emitLine("movq $", std::to_string(characterCode(value.text)), ", ", reg);
            return;
        }
        break;
    case IROperandKind::Element:
        elementAddress(value, context);
        emitLine("movq (%r10,%r11,8), ", reg);
        return;
    case IROperandKind::Double:
    case IROperandKind::Name:
        break;
    }
    if (!value.slot) {
        throw std::runtime_error("unknown IR value: " + value.text);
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
        elementAddress(value, context);
        emitLine("movsd (%r10,%r11,8), ", reg);
        return;
    }
    if (!value.slot) {
        throw std::runtime_error("unknown double IR value: " + value.text);
    }
    emitLine("movsd ", context.slots[*value.slot].address, ", ", reg);
}

void CodeGenerator::storeValue(const IROperand& name, std::string_view reg,
                               FunctionContext& context) {
    if (name.kind == IROperandKind::Element) {
        elementAddress(name, context);
        emitLine("movq ", reg, ", (%r10,%r11,8)");
        return;
    }
    if (!name.slot) {
        throw std::runtime_error("no stack slot for IR value: " + name.text);
    }
    emitLine("movq ", reg, ", ", context.slots[*name.slot].address);
}

void CodeGenerator::storeDouble(const IROperand& name, std::string_view reg,
                                FunctionContext& context) {
    if (name.kind == IROperandKind::Element) {
        elementAddress(name, context);
        emitLine("movsd ", reg, ", (%r10,%r11,8)");
        return;
    }
    if (!name.slot) {
        throw std::runtime_error("no stack slot for double IR value: " + name.text);
    }
    emitLine("movsd ", reg, ", ", context.slots[*name.slot].address);
}

// Leaves the element's base in %r10 and its index in %r11. An index that is
// not a literal known to be in range is checked first.
void CodeGenerator::elementAddress(const IROperand& element, FunctionContext& context) {
    const int length = element.slot ? context.slots[*element.slot].arrayLength : 0;
    if (length == 0) {
        throw std::runtime_error("unknown array: " + element.arrayName);
    }
    const IROperand& index = element.index.front();
    loadValue(index, "%r11", context);
    if (!isIndexKnownInRange(index, length)) {
        emitIndexCheck(length, context);
    }
    emitLine("leaq ", context.slots[*element.slot].address, ", %r10");
}

// One unsigned comparison also catches negative indexes. The failing branch
// goes to the function's exit for that length, out of the straight-line path.
void CodeGenerator::emitIndexCheck(int length, FunctionContext& context) {
    const std::string lengthText = std::to_string(length);
    emitLine("cmpq $", lengthText, ", %r11");
    emitLine("jae .L", context.name, "_index_error_", lengthText);
    if (std::find(context.indexErrorLengths.begin(), context.indexErrorLengths.end(), length) ==
        context.indexErrorLengths.end()) {
        context.indexErrorLengths.push_back(length);
    }
}

// Each exit passes the bad index (still in %r11) and the length to the
// runtime, which reports them and ends the program. The stack is aligned
// here as at every call.
void CodeGenerator::emitIndexErrorExits(const FunctionContext& context) {
    for (int length : context.indexErrorLengths) {
        const std::string lengthText = std::to_string(length);
        emitLabel(".L" + context.name + "_index_error_" + lengthText);
        emitLine("movq %r11, %rdi");
        emitLine("movq $", lengthText, ", %rsi");
        emitLine("call vorn_index_error@PLT");
    }
}
