// The System V calling convention on both sides: parameters received from
// the argument registers, and calls with their arguments in registers. The
// integer and double registers are counted independently.
#include "codegen/codeGenerator.h"

#include <array>
#include <stdexcept>

namespace {

constexpr std::array<std::string_view, 6> INTEGER_ARGUMENT_REGISTERS = {"%rdi", "%rsi", "%rdx",
                                                                       "%rcx", "%r8",  "%r9"};
constexpr std::array<std::string_view, 8> DOUBLE_ARGUMENT_REGISTERS = {
    "%xmm0", "%xmm1", "%xmm2", "%xmm3", "%xmm4", "%xmm5", "%xmm6", "%xmm7"};

} // namespace

// param (int|boolean|character|string) name
void CodeGenerator::emitIntegerParameter(const IRFormMatch& match, FunctionContext& context) {
    if (context.parameterIndex >= INTEGER_ARGUMENT_REGISTERS.size()) {
        throw std::runtime_error("more than six integer or pointer parameters are not implemented");
    }
    const Operand name = readOperand(match.groups[1], context);
    recordType(context, name, match.groups[0]);
    storeValue(name, INTEGER_ARGUMENT_REGISTERS[context.parameterIndex], context);
    ++context.parameterIndex;
}

// param double name
void CodeGenerator::emitDoubleParameter(const IRFormMatch& match, FunctionContext& context) {
    if (context.doubleParameterIndex >= DOUBLE_ARGUMENT_REGISTERS.size()) {
        throw std::runtime_error("more than eight double parameters are not implemented");
    }
    const Operand name = readOperand(match.groups[0], context);
    recordType(context, name, "double");
    storeDouble(name, DOUBLE_ARGUMENT_REGISTERS[context.doubleParameterIndex], context);
    ++context.doubleParameterIndex;
}

// The pending "arg" operands go straight into their registers; a later load
// touches only its own register, %r10 and %r11, so earlier ones survive.
void CodeGenerator::emitCall(std::string_view destination, std::string_view callee,
                             FunctionContext& context) {
    std::size_t integerIndex = 0;
    std::size_t doubleIndex = 0;
    for (const std::string& text : context.pendingArguments) {
        const Operand argument = readOperand(text, context);
        if (isDouble(typeOf(argument, context))) {
            if (doubleIndex == DOUBLE_ARGUMENT_REGISTERS.size()) {
                throw std::runtime_error(
                    "more than eight double call arguments are not implemented");
            }
            loadDouble(argument, DOUBLE_ARGUMENT_REGISTERS[doubleIndex++], context);
        } else {
            if (integerIndex == INTEGER_ARGUMENT_REGISTERS.size()) {
                throw std::runtime_error(
                    "more than six integer or pointer call arguments are not implemented");
            }
            loadValue(argument, INTEGER_ARGUMENT_REGISTERS[integerIndex++], context);
        }
    }
    // exit's status is its one argument, already in %edi, or else 0.
    if (callee == "exit" && context.pendingArguments.empty()) {
        emitLine("xorl %edi, %edi");
    }
    emitLine("call ", callee == "print" ? "vorn_print" : callee, "@PLT");
    context.pendingArguments.clear();
    if (destination.empty()) {
        return;
    }
    const Operand result = readOperand(destination, context);
    const Symbol* function = functionSymbol(callee);
    if (function && isDouble(function->getType())) {
        storeDouble(result, "%xmm0", context);
        recordType(context, result, "double");
        return;
    }
    storeValue(result, "%rax", context);
    if (function) {
        recordType(context, result, typeName(context, function->getType()));
    }
}

// A function's own symbol is filed in the scope that bears its name. Each
// callee is looked up once per module: calls repeat.
const Symbol* CodeGenerator::functionSymbol(std::string_view name) {
    if (const Symbol* const* known = functionSymbols.find(name)) {
        return *known;
    }
    const std::string key(name);
    return functionSymbols.insert(name, symbolTable.lookup(key, key, 0));
}
