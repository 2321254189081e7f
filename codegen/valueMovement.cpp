// Value movement: every operand is a literal, a name with a frame slot or an
// element access name[index], loaded into a register or stored from one.
// Element addresses use %r10 (the array's base) and %r11 (the index).
#include "codegen/codeGenerator.h"

#include <charconv>
#include <stdexcept>

namespace {

// The code of a character literal: its one character as an unsigned byte,
// or the character an escape stands for.
int characterCode(const std::string& literal) {
    unsigned char code = static_cast<unsigned char>(literal[1]);
    if (code == '\\' && literal.size() > 3) {
        switch (literal[2]) {
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        default:
            return static_cast<unsigned char>(literal[2]);
        }
    }
    return code;
}

std::string indexErrorLabel(const std::string& function, int length) {
    return ".L" + function + "_index_error_" + std::to_string(length);
}

bool isCharacterLiteral(const std::string& v) {
    return v.size() > 2 && v.front() == '\'' && v.back() == '\'';
}

// Whether an index is an integer literal in [0, length).
bool isIndexKnownInRange(const std::string& index, int length) {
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

void CodeGenerator::loadValue(const std::string& value, const std::string& reg,
                              FunctionContext& context) {
    const std::string v = trim(value);
    if (v == "true") {
        emitLine({"movq $1, ", reg});
        return;
    }
    if (v == "false") {
        emitLine({"xorq ", reg, ", ", reg});
        return;
    }
    if (isIntegerLiteral(v)) {
        emitLine({"movq $", v, ", ", reg});
        return;
    }
    if (isStringLiteral(v)) {
        auto label = stringLabels.find(v);
        if (label == stringLabels.end()) {
            throw std::runtime_error("uninterned string literal");
        }
        emitLine({"leaq ", label->second, "(%rip), ", reg});
        return;
    }
    if (isCharacterLiteral(v)) {
        emitLine({"movq $", std::to_string(characterCode(v)), ", ", reg});
        return;
    }
    std::string arrayName, index;
    if (parseArrayAccess(v, arrayName, index)) {
        elementAddress(arrayName, index, context);
        emitLine({"movq (%r10,%r11,8), ", reg});
        return;
    }
    emitLine({"movq ", slotOf(v, context, "unknown IR value: "), ", ", reg});
}

// Integer literals count as doubles here, so d + 1 needs no conversion.
void CodeGenerator::loadDouble(const std::string& value, const std::string& reg,
                               FunctionContext& context) {
    const std::string v = trim(value);
    if (isDoubleLiteral(v) || isIntegerLiteral(v)) {
        emitLine({"movsd ", internDouble(v), "(%rip), ", reg});
        return;
    }
    std::string arrayName, index;
    if (parseArrayAccess(v, arrayName, index)) {
        elementAddress(arrayName, index, context);
        emitLine({"movsd (%r10,%r11,8), ", reg});
        return;
    }
    emitLine({"movsd ", slotOf(v, context, "unknown double IR value: "), ", ", reg});
}

void CodeGenerator::storeValue(const std::string& name, const std::string& reg,
                               FunctionContext& context) {
    std::string arrayName, index;
    if (parseArrayAccess(name, arrayName, index)) {
        elementAddress(arrayName, index, context);
        emitLine({"movq ", reg, ", (%r10,%r11,8)"});
        return;
    }
    emitLine({"movq ", reg, ", ", slotOf(name, context, "no stack slot for IR value: ")});
}

void CodeGenerator::storeDouble(const std::string& name, const std::string& reg,
                                FunctionContext& context) {
    std::string arrayName, index;
    if (parseArrayAccess(name, arrayName, index)) {
        elementAddress(arrayName, index, context);
        emitLine({"movsd ", reg, ", (%r10,%r11,8)"});
        return;
    }
    emitLine({"movsd ", reg, ", ", slotOf(name, context, "no stack slot for double IR value: ")});
}

// Leaves the element's base in %r10 and its index in %r11. An index that is
// not a literal known to be in range is checked first.
void CodeGenerator::elementAddress(const std::string& arrayName, const std::string& index,
                                   FunctionContext& context) {
    auto offset = context.stackOffsets.find(arrayName);
    auto length = context.arrayLengths.find(arrayName);
    if (offset == context.stackOffsets.end() || length == context.arrayLengths.end()) {
        throw std::runtime_error("unknown array: " + arrayName);
    }
    loadValue(index, "%r11", context);
    if (!isIndexKnownInRange(index, length->second)) {
        emitIndexCheck(length->second, context);
    }
    emitLine({"leaq ", std::to_string(offset->second), "(%rbp), %r10"});
}

// One unsigned comparison also catches negative indexes. The failing branch
// goes to the function's exit for that length, out of the straight-line path.
void CodeGenerator::emitIndexCheck(int length, FunctionContext& context) {
    emitLine({"cmpq $", std::to_string(length), ", %r11"});
    emitLine({"jae ", indexErrorLabel(context.name, length)});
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
        emitLabel(indexErrorLabel(context.name, length));
        emitLine({"movq %r11, %rdi"});
        emitLine({"movq $", std::to_string(length), ", %rsi"});
        emitLine({"call vorn_index_error@PLT"});
    }
}

std::string CodeGenerator::slotOf(const std::string& name, const FunctionContext& context,
                                  const char* missingMessage) const {
    auto offset = context.stackOffsets.find(name);
    if (offset == context.stackOffsets.end()) {
        throw std::runtime_error(missingMessage + name);
    }
    return std::to_string(offset->second) + "(%rbp)";
}
