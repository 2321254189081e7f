// The System V calling convention on both sides: parameters received from
// the argument registers, and calls with their arguments in registers. The
// integer and double registers are counted independently.
#include "codegen/codeGenerator.h"

#include <array>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::array<Register, 6> INTEGER_ARGUMENT_REGISTERS = {
    Register::Rdi, Register::Rsi, Register::Rdx, Register::Rcx, Register::R8, Register::R9};
constexpr std::array<Register, 8> DOUBLE_ARGUMENT_REGISTERS = {
    Register::Xmm0, Register::Xmm1, Register::Xmm2, Register::Xmm3,
    Register::Xmm4, Register::Xmm5, Register::Xmm6, Register::Xmm7};

struct ArgumentRegister {
    Register name;
    bool isDouble;
};

// The register of the next argument: the integer and the double registers
// are handed out independently. Refuses the first argument past them.
ArgumentRegister nextArgumentRegister(const IROperand& argument, std::size_t& integerIndex,
                                      std::size_t& doubleIndex) {
    if (argument.valueType == IRValueType::Double) {
        if (doubleIndex == DOUBLE_ARGUMENT_REGISTERS.size()) {
            throw std::runtime_error("more than eight double call arguments are not implemented");
        }
        return {DOUBLE_ARGUMENT_REGISTERS[doubleIndex++], true};
    }
    if (integerIndex == INTEGER_ARGUMENT_REGISTERS.size()) {
        throw std::runtime_error(
            "more than six integer or pointer call arguments are not implemented");
    }
    return {INTEGER_ARGUMENT_REGISTERS[integerIndex++], false};
}

} // namespace

// param (int|boolean|character|string) name
void CodeGenerator::emitIntegerParameter(const StructuredInstruction& instruction,
                                         FunctionContext& context) {
    if (context.parameterIndex >= INTEGER_ARGUMENT_REGISTERS.size()) {
        throw std::runtime_error("more than six integer or pointer parameters are not implemented");
    }
    moves->storeValue(instruction.destination, INTEGER_ARGUMENT_REGISTERS[context.parameterIndex]);
    ++context.parameterIndex;
}

// param double name
void CodeGenerator::emitDoubleParameter(const StructuredInstruction& instruction,
                                        FunctionContext& context) {
    if (context.doubleParameterIndex >= DOUBLE_ARGUMENT_REGISTERS.size()) {
        throw std::runtime_error("more than eight double parameters are not implemented");
    }
    moves->storeDouble(instruction.destination, DOUBLE_ARGUMENT_REGISTERS[context.doubleParameterIndex]);
    ++context.doubleParameterIndex;
}

// The pending "arg" operands go straight into their registers; a later load
// touches only its own register, %r10 and %r11, so earlier ones survive.
void CodeGenerator::emitCall(const StructuredInstruction& instruction, FunctionContext& context) {
    loadArguments(context);
    const std::string_view callee = instruction.callee;
    // exit's status is its one argument, already in %edi, or else 0.
    if (callee == "exit" && context.pendingArguments.empty()) {
        emit(Opcode::Xorl, reg(Register::Rdi, Width::Long), reg(Register::Rdi, Width::Long));
    }
    if (optimize && definedFunctions.count(callee) != 0) {
        emit(Opcode::Call, symbol(callee, false));
    } else if (callee == "print") {
        emit(Opcode::Call, runtimeFunction("print"));
    } else {
        emit(Opcode::Call, symbol(callee, true));
    }
    context.pendingArguments.clear();
    if (instruction.form != IRForm::CallWithResult) {
        return;
    }
    if (instruction.destination.valueType == IRValueType::Double) {
        moves->storeDouble(instruction.destination, Register::Xmm0);
        return;
    }
    moves->storeValue(instruction.destination, Register::Rax);
}

void CodeGenerator::loadArguments(FunctionContext& context) {
    if (optimize) {
        loadArgumentsInParallel(context);
        return;
    }
    std::size_t integerIndex = 0;
    std::size_t doubleIndex = 0;
    for (const IROperand* argument : context.pendingArguments) {
        const ArgumentRegister target = nextArgumentRegister(*argument, integerIndex, doubleIndex);
        if (target.isDouble) {
            moves->loadDouble(*argument, target.name);
        } else {
            moves->loadValue(*argument, target.name);
        }
    }
}

// The same as one parallel move: with -O an argument may sit in another
// argument's register, so a load waits until no argument still to load is
// read from its target, and a cycle goes through %rax.
void CodeGenerator::loadArgumentsInParallel(FunctionContext& context) {
    struct Load {
        const IROperand* value;
        Register target;
        bool isDouble;
        // Where a cycle moved the value to, if it did.
        Register movedTo;
    };
    std::vector<Load> loads;
    std::size_t integerIndex = 0;
    std::size_t doubleIndex = 0;
    for (const IROperand* argument : context.pendingArguments) {
        const ArgumentRegister target = nextArgumentRegister(*argument, integerIndex, doubleIndex);
        loads.push_back({argument, target.name, target.isDouble, Register::None});
    }
    const auto source = [&](const Load& load) {
        return load.movedTo == Register::None ? registerOf(*load.value, context) : load.movedTo;
    };
    const auto readFrom = [&](Register held, std::size_t except) {
        for (std::size_t i = 0; i < loads.size(); ++i) {
            if (i != except && source(loads[i]) == held) {
                return true;
            }
        }
        return false;
    };
    while (!loads.empty()) {
        std::size_t next = 0;
        while (next < loads.size() && readFrom(loads[next].target, next)) {
            ++next;
        }
        if (next == loads.size()) {
            // Every target is still to be read: free the first one.
            const Register held = loads[0].target;
            emit(Opcode::Movq, reg(held), reg(Register::Rax));
            for (Load& load : loads) {
                if (source(load) == held) {
                    load.movedTo = Register::Rax;
                }
            }
            continue;
        }
        const Load& load = loads[next];
        if (load.movedTo != Register::None) {
            emit(Opcode::Movq, reg(load.movedTo), reg(load.target));
        } else if (load.isDouble) {
            moves->loadDouble(*load.value, load.target);
        } else {
            moves->loadValue(*load.value, load.target);
        }
        loads.erase(loads.begin() + static_cast<std::ptrdiff_t>(next));
    }
}
