// Value movement: every operand is a literal, a name with a frame slot or an
// element access name[index], loaded into a register or stored from one.
// Element addresses use %r10 (the array's base) and %r11 (the index).
#include "codegen/codeGenerator.h"

#include <charconv>
#include <stdexcept>

namespace {

// A signed decimal formatted without allocating, such as an offset or a
// character code.
class Decimal {
public:
    explicit Decimal(long long value) {
        length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr -
                                          digits);
    }
    std::string_view view() const { return {digits, length}; }

private:
    char digits[24];
    std::size_t length;
};

// The code of a character literal: its one character as an unsigned byte,
// or the character an escape stands for.
int characterCode(std::string_view literal) {
    const unsigned char code = static_cast<unsigned char>(literal[1]);
    if (code == '\\' && literal.size() > 3) {
        return static_cast<unsigned char>(CodeGenerator::decodeIrEscape(literal[2]));
    }
    return code;
}

bool isCharacterLiteral(std::string_view v) {
    return v.size() > 2 && v.front() == '\'' && v.back() == '\'';
}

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

void CodeGenerator::loadValue(std::string_view value, std::string_view reg,
                              FunctionContext& context) {
    const std::string_view v = trimView(value);
    if (v == "true") {
        emitLine("movq $1, ", reg);
        return;
    }
    if (v == "false") {
        emitLine("xorq ", reg, ", ", reg);
        return;
    }
    if (mayBeNumber(v) && isIntegerLiteral(v)) {
        emitLine("movq $", v, ", ", reg);
        return;
    }
    if (isStringLiteral(v)) {
        const std::string* label = stringLabels.find(v);
        if (!label) {
            throw std::runtime_error("uninterned string literal");
        }
        emitLine("leaq ", *label, "(%rip), ", reg);
        return;
    }
    if (isCharacterLiteral(v)) {
        emitLine("movq $", Decimal(characterCode(v)).view(), ", ", reg);
        return;
    }
    std::string_view arrayName, index;
    if (mayBeElement(v) && parseArrayAccess(v, arrayName, index)) {
        elementAddress(arrayName, index, context);
        emitLine("movq (%r10,%r11,8), ", reg);
        return;
    }
    const int* offset = context.stackOffsets.find(v);
    if (!offset) {
        throw std::runtime_error("unknown IR value: " + std::string(v));
    }
    emitLine("movq ", Decimal(*offset).view(), "(%rbp), ", reg);
}

// Integer literals count as doubles here, so d + 1 needs no conversion.
void CodeGenerator::loadDouble(std::string_view value, std::string_view reg,
                               FunctionContext& context) {
    const std::string_view v = trimView(value);
    if (mayBeNumber(v) && (isDoubleLiteral(v) || isIntegerLiteral(v))) {
        emitLine("movsd ", internDouble(v), "(%rip), ", reg);
        return;
    }
    std::string_view arrayName, index;
    if (mayBeElement(v) && parseArrayAccess(v, arrayName, index)) {
        elementAddress(arrayName, index, context);
        emitLine("movsd (%r10,%r11,8), ", reg);
        return;
    }
    const int* offset = context.stackOffsets.find(v);
    if (!offset) {
        throw std::runtime_error("unknown double IR value: " + std::string(v));
    }
    emitLine("movsd ", Decimal(*offset).view(), "(%rbp), ", reg);
}

void CodeGenerator::storeValue(std::string_view name, std::string_view reg,
                               FunctionContext& context) {
    std::string_view arrayName, index;
    if (mayBeElement(name) && parseArrayAccess(name, arrayName, index)) {
        elementAddress(arrayName, index, context);
        emitLine("movq ", reg, ", (%r10,%r11,8)");
        return;
    }
    const int* offset = context.stackOffsets.find(name);
    if (!offset) {
        throw std::runtime_error("no stack slot for IR value: " + std::string(name));
    }
    emitLine("movq ", reg, ", ", Decimal(*offset).view(), "(%rbp)");
}

void CodeGenerator::storeDouble(std::string_view name, std::string_view reg,
                                FunctionContext& context) {
    std::string_view arrayName, index;
    if (mayBeElement(name) && parseArrayAccess(name, arrayName, index)) {
        elementAddress(arrayName, index, context);
        emitLine("movsd ", reg, ", (%r10,%r11,8)");
        return;
    }
    const int* offset = context.stackOffsets.find(name);
    if (!offset) {
        throw std::runtime_error("no stack slot for double IR value: " + std::string(name));
    }
    emitLine("movsd ", reg, ", ", Decimal(*offset).view(), "(%rbp)");
}

// Leaves the element's base in %r10 and its index in %r11. An index that is
// not a literal known to be in range is checked first.
void CodeGenerator::elementAddress(std::string_view arrayName, std::string_view index,
                                   FunctionContext& context) {
    const int* offset = context.stackOffsets.find(arrayName);
    const int* length = context.arrayLengths.find(arrayName);
    if (!offset || !length) {
        throw std::runtime_error("unknown array: " + std::string(arrayName));
    }
    loadValue(index, "%r11", context);
    if (!isIndexKnownInRange(index, *length)) {
        emitIndexCheck(*length, context);
    }
    emitLine("leaq ", Decimal(*offset).view(), "(%rbp), %r10");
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
