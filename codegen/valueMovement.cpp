// Value movement: every operand is a literal, a name with a frame slot or an
// element access name[index], loaded into a register or stored from one.
// Element addresses use %r10 (the array's base) and %r11 (the index).
#include "codegen/codeGenerator.h"

#include <charconv>
#include <stdexcept>

namespace {

// Whether an index is an integer literal in [0, length).
bool isIndexKnownInRange(std::string_view index, int length) {
    if (!CodeGenerator::isIntegerLiteral(index)) {
        return false;
    }
    const std::size_t start = index[0] == '+' ? 1 : 0;
    long long value = 0;
    const char* end = index.data() + index.size();
    const auto result = std::from_chars(index.data() + start, end, value);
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

void CodeGenerator::loadValue(std::string_view value, std::string_view reg,
                              FunctionContext& context) {
    loadValue(readOperand(value, context), reg, context);
}

void CodeGenerator::loadDouble(std::string_view value, std::string_view reg,
                               FunctionContext& context) {
    loadDouble(readOperand(value, context), reg, context);
}

// Leaves the element's base in %r10 and its index in %r11. An index that is
// not a literal known to be in range is checked first.
void CodeGenerator::elementAddress(const Operand& element, FunctionContext& context) {
    const int length = element.slot == NO_SLOT ? 0 : context.arrayLengths[element.slot];
    if (length == 0) {
        throw std::runtime_error("unknown array: " + std::string(element.arrayName));
    }
    loadValue(element.index, "%r11", context);
    if (!isIndexKnownInRange(element.index, length)) {
        emitIndexCheck(length, context);
    }
    emitLine("leaq ", context.slotAddresses[element.slot].view(), ", %r10");
}

// One unsigned comparison also catches negative indexes. The failing branch
// goes to the function's exit for that length, out of the straight-line path.
void CodeGenerator::emitIndexCheck(int length, FunctionContext& context) {
    const Decimal lengthText(length);
    emitLine("cmpq $", lengthText.view(), ", %r11");
    emitLine("jae .L", context.name, "_index_error_", lengthText.view());
    for (int known : context.indexErrorLengths) {
        if (known == length) {
            return;
        }
    }
    context.indexErrorLengths.push_back(length);
}

// Each exit passes the bad index (still in %r11) and the length to the
// runtime, which reports them and ends the program. The stack is aligned
// here as at every call.
void CodeGenerator::emitIndexErrorExits(const FunctionContext& context) {
    for (int length : context.indexErrorLengths) {
        const Decimal lengthText(length);
        write(".L");
        write(context.name);
        write("_index_error_");
        emitLabel(lengthText.view());
        emitLine("movq %r11, %rdi");
        emitLine("movq $", lengthText.view(), ", %rsi");
        emitLine("call vorn_index_error@PLT");
    }
}
