// Instruction selection: each structured instruction's form decides what is
// written, its operands' types which code path.
#include "codegen/codeGenerator.h"

#include "shared/operators/operators.h"

#include <stdexcept>

namespace {


} // namespace

void CodeGenerator::emitInstruction(const StructuredInstruction& instruction,
                                    FunctionContext& context) {
    switch (instruction.form) {
    case IRForm::IntegerParameter:
        emitIntegerParameter(instruction, context);
        break;
    case IRForm::DoubleParameter:
        emitDoubleParameter(instruction, context);
        break;
    case IRForm::Argument:
        context.pendingArguments.push_back(&instruction.left);
        break;
    case IRForm::CallWithResult:
    case IRForm::Call:
        emitCall(instruction, context);
        break;
    case IRForm::ConditionalJump:
        emitConditionalJump(instruction);
        break;
    case IRForm::Jump:
        emit(Opcode::Jmp, label(LabelKind::Block, instruction.target));
        break;
    case IRForm::Return:
        emitReturn(context);
        break;
    case IRForm::ReturnValue:
        emitReturnValue(instruction, context);
        break;
    case IRForm::Conversion:
    case IRForm::IntegerToDouble:
    case IRForm::DoubleToString:
        emitConversion(instruction);
        break;
    case IRForm::BinaryOperation:
        emitBinaryOperation(instruction);
        break;
    case IRForm::UnaryOperation:
        emitUnaryOperation(instruction);
        break;
    case IRForm::ElementStore:
    case IRForm::Copy:
        emitStore(instruction);
        break;
    }
}

// if value goto Bn: only the true case jumps; false falls through.
void CodeGenerator::emitConditionalJump(const StructuredInstruction& instruction) {
    moves->loadValue(instruction.left, Register::Rax);
    emit(Opcode::Testq, reg(Register::Rax), reg(Register::Rax));
    emitConditional(Opcode::Jcc, Condition::NotEqual, label(LabelKind::Block, instruction.target));
}

// return — main's exit status is 0.
void CodeGenerator::emitReturn(FunctionContext& context, bool intoEpilogue) {
    if (context.name == "main") {
        emit(Opcode::Xorl, reg(Register::Rax, Width::Long), reg(Register::Rax, Width::Long));
    }
    if (!intoEpilogue) {
        emit(Opcode::Jmp, label(LabelKind::Return));
    }
}

// return value
void CodeGenerator::emitReturnValue(const StructuredInstruction& instruction,
                                    FunctionContext& context, bool intoEpilogue) {
    if (instruction.left.slot && context.takenOver.size() > *instruction.left.slot &&
        context.takenOver[*instruction.left.slot]) {
        // Computed in place already (with -O).
    } else if (isDouble(instruction.left)) {
        moves->loadDouble(instruction.left, Register::Xmm0);
    } else {
        moves->loadValue(instruction.left, Register::Rax);
    }
    if (!intoEpilogue) {
        emit(Opcode::Jmp, label(LabelKind::Return));
    }
}

// dest = conversion value. The character conversions copy all 64 bits:
// nothing is truncated.
void CodeGenerator::emitConversion(const StructuredInstruction& instruction) {
    const Operators::Conversion& conversion = *instruction.conversionRow;
    switch (conversion.code) {
    case Operators::ConversionCode::Copy:
        moves->loadValue(instruction.left, Register::Rdi);
        moves->storeValue(instruction.destination, Register::Rdi);
        return;
    case Operators::ConversionCode::RuntimeCall:
        moves->loadValue(instruction.left, Register::Rdi);
        emit(Opcode::Call, runtimeFunction(conversion.spelling));
        break;
    case Operators::ConversionCode::IntegerToDouble:
        moves->loadValue(instruction.left, Register::Rax);
        emit(Opcode::Cvtsi2sdq, reg(Register::Rax), reg(Register::Xmm0));
        moves->storeDouble(instruction.destination, Register::Xmm0);
        return;
    case Operators::ConversionCode::DoubleToString:
        moves->loadDouble(instruction.left, Register::Xmm0);
        emit(Opcode::Call, runtimeFunction("doubletostring"));
        break;
    }
    moves->storeValue(instruction.destination, Register::Rax);
}

// dest = left op right: the double path if either side is a double, then
// string concatenation for "+" with a string side, else the integer path.
void CodeGenerator::emitBinaryOperation(const StructuredInstruction& instruction) {
    const IROperand& left = instruction.left;
    const IROperand& right = instruction.right;
    if (isDouble(left) || isDouble(right)) {
        emitDoubleOperation(instruction);
    } else if (instruction.operatorRow == binaryRow(IROperation::Add) &&
               (isString(left) || isString(right))) {
        emitConcatenation(instruction);
    } else {
        emitIntegerOperation(instruction);
    }
}

// Arithmetic leaves its result in %xmm0; a comparison sets a flag after
// ucomisd.
void CodeGenerator::emitDoubleOperation(const StructuredInstruction& instruction) {
    const Operators::Operator& op = *instruction.operatorRow;
    moves->loadDouble(instruction.left, Register::Xmm0);
    moves->loadDouble(instruction.right, Register::Xmm1);
    if (!op.doubleComparison && !op.doubleLines.empty()) {
        emitCode(operatorCode.binary(op).doubleCode);
        moves->storeDouble(instruction.destination, Register::Xmm0);
        return;
    }
    emit(Opcode::Ucomisd, reg(Register::Xmm1), reg(Register::Xmm0));
    if (!op.doubleComparison) {
        throw std::runtime_error("unsupported double operator: " + std::string(instruction.operatorRow->spelling));
    }
    emitCode(operatorCode.binary(op).doubleCode);
    emit(Opcode::Movzbq, reg(Register::Rax, Width::Byte), reg(Register::Rax));
    moves->storeValue(instruction.destination, Register::Rax);
}

void CodeGenerator::emitConcatenation(const StructuredInstruction& instruction) {
    moves->loadValue(instruction.left, Register::Rdi);
    moves->loadValue(instruction.right, Register::Rsi);
    emit(Opcode::Call, runtimeFunction("concat"));
    moves->storeValue(instruction.destination, Register::Rax);
}

// Division wraps like the other operators: idivq would trap on the most
// negative value over -1, so a divisor of -1 negates instead. A zero divisor
// still traps, and the runtime reports it with the line of the trap site.
void CodeGenerator::emitDivision() {
    emit(Opcode::Cmpq, immediate(-1), reg(Register::Rcx));
    emitConditional(Opcode::Jcc, Condition::NotEqual, label(LabelKind::Local, 1));
    emit(Opcode::Negq, reg(Register::Rax));
    emit(Opcode::Jmp, label(LabelKind::Local, 2));
    emitLabel(label(LabelKind::Local, 1));
    emit(Opcode::Cqto);
    emitLabel(label(LabelKind::TrapSite, lines.trapSite()));
    emit(Opcode::Idivq, reg(Register::Rcx));
    emitLabel(label(LabelKind::Local, 2));
}

// Signed 64-bit arithmetic and comparisons; && and || on two values that
// are both already computed.
void CodeGenerator::emitIntegerOperation(const StructuredInstruction& instruction) {
    const Operators::Operator& op = *instruction.operatorRow;
    moves->loadValue(instruction.left, Register::Rax);
    moves->loadValue(instruction.right, Register::Rcx);
    if (&op == binaryRow(IROperation::Divide)) {
        emitDivision();
    } else {
        emitCode(operatorCode.binary(op).integerCode);
    }
    moves->storeValue(instruction.destination, Register::Rax);
}

// dest = op value
void CodeGenerator::emitUnaryOperation(const StructuredInstruction& instruction) {
    const Operators::Operator& op = *instruction.operatorRow;
    if (isDouble(instruction.left)) {
        moves->loadDouble(instruction.left, Register::Xmm0);
        emitCode(operatorCode.unary(op).doubleCode);
        moves->storeDouble(instruction.destination, Register::Xmm0);
        return;
    }
    moves->loadValue(instruction.left, Register::Rax);
    emitCode(operatorCode.unary(op).integerCode);
    moves->storeValue(instruction.destination, Register::Rax);
}

// dest = value and name[index] = value — also element loads, literals and
// names. The destination's type or the source's picks the register class.
void CodeGenerator::emitStore(const StructuredInstruction& instruction) {
    if (isDouble(instruction.destination) || isDouble(instruction.left)) {
        moves->loadDouble(instruction.left, Register::Xmm0);
        moves->storeDouble(instruction.destination, Register::Xmm0);
        return;
    }
    moves->loadValue(instruction.left, Register::Rax);
    moves->storeValue(instruction.destination, Register::Rax);
}
