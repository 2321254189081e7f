// Instruction selection: each structured instruction's form decides what is
// written, its operands' types which code path.
#include "codegen/codeGenerator.h"

#include "shared/operators/operators.h"

#include <stdexcept>

namespace {

bool isDouble(std::string_view type) { return type == "double"; }
bool isString(std::string_view type) { return type == "string"; }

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
        emitConditionalJump(instruction, context);
        break;
    case IRForm::Jump:
        emitJump("jmp ", context, instruction.target);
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
        emitConversion(instruction, context);
        break;
    case IRForm::BinaryOperation:
        emitBinaryOperation(instruction, context);
        break;
    case IRForm::UnaryOperation:
        emitUnaryOperation(instruction, context);
        break;
    case IRForm::ElementStore:
    case IRForm::Copy:
        emitStore(instruction, context);
        break;
    }
}

namespace {

// Each line of an operator's text as an instruction of its own.
std::string formatLines(std::string_view text) {
    std::string code;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        code += '\t';
        code += text.substr(0, end);
        code += '\n';
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return code;
}

} // namespace

std::vector<CodeGenerator::OperatorCode> CodeGenerator::formatOperators(
    std::span<const Operators::Operator> rows) {
    std::vector<OperatorCode> code;
    for (const Operators::Operator& row : rows) {
        code.push_back({formatLines(row.integerLines), formatLines(row.doubleLines)});
    }
    return code;
}

const CodeGenerator::OperatorCode& CodeGenerator::binaryCode(const Operators::Operator* row) const {
    return binaryOperatorCode[static_cast<std::size_t>(row - Operators::binaryOperators().data())];
}

const CodeGenerator::OperatorCode& CodeGenerator::unaryCode(const Operators::Operator* row) const {
    return unaryOperatorCode[static_cast<std::size_t>(row - Operators::unaryOperators().data())];
}

// if value goto Bn: only the true case jumps; false falls through.
void CodeGenerator::emitConditionalJump(const StructuredInstruction& instruction,
                                        FunctionContext& context) {
    loadValue(instruction.left, "%rax", context);
    emitLine("testq %rax, %rax");
    emitJump("jne ", context, instruction.target);
}

// return — main's exit status is 0.
void CodeGenerator::emitReturn(FunctionContext& context, bool intoEpilogue) {
    if (context.name == "main") {
        emitLine("xorl %eax, %eax");
    }
    if (!intoEpilogue) {
        emitLine("jmp ", context.returnLabel);
    }
}

// return value
void CodeGenerator::emitReturnValue(const StructuredInstruction& instruction,
                                    FunctionContext& context, bool intoEpilogue) {
    if (instruction.left.slot && context.takenOver.size() > *instruction.left.slot &&
        context.takenOver[*instruction.left.slot]) {
        // Computed in place already (with -O).
    } else if (isDouble(instruction.left.type)) {
        loadDouble(instruction.left, "%xmm0", context);
    } else {
        loadValue(instruction.left, "%rax", context);
    }
    if (!intoEpilogue) {
        emitLine("jmp ", context.returnLabel);
    }
}

// dest = conversion value. The character conversions copy all 64 bits:
// nothing is truncated.
void CodeGenerator::emitConversion(const StructuredInstruction& instruction,
                                   FunctionContext& context) {
    const Operators::Conversion& conversion = *instruction.conversionRow;
    switch (conversion.code) {
    case Operators::ConversionCode::Copy:
        loadValue(instruction.left, "%rdi", context);
        storeValue(instruction.destination, "%rdi", context);
        return;
    case Operators::ConversionCode::RuntimeCall:
        loadValue(instruction.left, "%rdi", context);
        emitLine("call vorn_", conversion.spelling, "@PLT");
        break;
    case Operators::ConversionCode::IntegerToDouble:
        loadValue(instruction.left, "%rax", context);
        emitLine("cvtsi2sdq %rax, %xmm0");
        storeDouble(instruction.destination, "%xmm0", context);
        return;
    case Operators::ConversionCode::DoubleToString:
        loadDouble(instruction.left, "%xmm0", context);
        emitLine("call vorn_doubletostring@PLT");
        break;
    }
    storeValue(instruction.destination, "%rax", context);
}

// dest = left op right: the double path if either side is a double, then
// string concatenation for "+" with a string side, else the integer path.
void CodeGenerator::emitBinaryOperation(const StructuredInstruction& instruction,
                                        FunctionContext& context) {
    const std::string_view leftType = instruction.left.type;
    const std::string_view rightType = instruction.right.type;
    if (isDouble(leftType) || isDouble(rightType)) {
        emitDoubleOperation(instruction, context);
    } else if (instruction.op == "+" && (isString(leftType) || isString(rightType))) {
        emitConcatenation(instruction, context);
    } else {
        emitIntegerOperation(instruction, context);
    }
}

// Arithmetic leaves its result in %xmm0; a comparison sets a flag after
// ucomisd.
void CodeGenerator::emitDoubleOperation(const StructuredInstruction& instruction,
                                        FunctionContext& context) {
    const Operators::Operator& op = *instruction.operatorRow;
    loadDouble(instruction.left, "%xmm0", context);
    loadDouble(instruction.right, "%xmm1", context);
    if (!op.doubleComparison && !op.doubleLines.empty()) {
        write(binaryCode(&op).doubleCode);
        storeDouble(instruction.destination, "%xmm0", context);
        return;
    }
    emitLine("ucomisd %xmm1, %xmm0");
    if (!op.doubleComparison) {
        throw std::runtime_error("unsupported double operator: " + std::string(instruction.op));
    }
    write(binaryCode(&op).doubleCode);
    emitLine("movzbq %al, %rax");
    storeValue(instruction.destination, "%rax", context);
}

void CodeGenerator::emitConcatenation(const StructuredInstruction& instruction,
                                      FunctionContext& context) {
    loadValue(instruction.left, "%rdi", context);
    loadValue(instruction.right, "%rsi", context);
    emitLine("call vorn_concat@PLT");
    storeValue(instruction.destination, "%rax", context);
}

// Division wraps like the other operators: idivq would trap on the most
// negative value over -1, so a divisor of -1 negates instead. A zero divisor
// still traps, and the runtime reports it with the line of the trap site.
void CodeGenerator::emitDivision() {
    emitLine("cmpq $-1, %rcx");
    emitLine("jne 1f");
    emitLine("negq %rax");
    emitLine("jmp 2f");
    emitLabel("1");
    emitLine("cqto");
    emitLabel(trapSiteLabel());
    emitLine("idivq %rcx");
    emitLabel("2");
}

// Signed 64-bit arithmetic and comparisons; && and || on two values that
// are both already computed.
void CodeGenerator::emitIntegerOperation(const StructuredInstruction& instruction,
                                         FunctionContext& context) {
    const Operators::Operator& op = *instruction.operatorRow;
    loadValue(instruction.left, "%rax", context);
    loadValue(instruction.right, "%rcx", context);
    if (op.spelling == "/") {
        emitDivision();
    } else {
        write(binaryCode(&op).integerCode);
    }
    storeValue(instruction.destination, "%rax", context);
}

// dest = op value
void CodeGenerator::emitUnaryOperation(const StructuredInstruction& instruction,
                                       FunctionContext& context) {
    const Operators::Operator& op = *instruction.operatorRow;
    if (isDouble(instruction.left.type)) {
        loadDouble(instruction.left, "%xmm0", context);
        write(unaryCode(&op).doubleCode);
        storeDouble(instruction.destination, "%xmm0", context);
        return;
    }
    loadValue(instruction.left, "%rax", context);
    write(unaryCode(&op).integerCode);
    storeValue(instruction.destination, "%rax", context);
}

// dest = value and name[index] = value — also element loads, literals and
// names. The destination's type or the source's picks the register class.
void CodeGenerator::emitStore(const StructuredInstruction& instruction,
                              FunctionContext& context) {
    if (isDouble(instruction.destination.type) || isDouble(instruction.left.type)) {
        loadDouble(instruction.left, "%xmm0", context);
        storeDouble(instruction.destination, "%xmm0", context);
        return;
    }
    loadValue(instruction.left, "%rax", context);
    storeValue(instruction.destination, "%rax", context);
}
