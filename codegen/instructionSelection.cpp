// Instruction selection: the first instruction form that matches the trimmed
// text decides what is written. Along the way each destination's semantic
// type is recorded, so later instructions pick the right code path.
#include "codegen/codeGenerator.h"

#include <charconv>
#include <stdexcept>

namespace {

struct OperatorLine {
    std::string_view op;
    std::string_view line;
};

const std::array<OperatorLine, 4> DOUBLE_ARITHMETIC = {{
    {"+", "addsd %xmm1, %xmm0"},
    {"-", "subsd %xmm1, %xmm0"},
    {"*", "mulsd %xmm1, %xmm0"},
    {"/", "divsd %xmm1, %xmm0"},
}};

// After ucomisd the unsigned-style condition codes apply.
const std::array<OperatorLine, 6> DOUBLE_COMPARISONS = {{
    {"==", "sete %al"},
    {"!=", "setne %al"},
    {"<", "setb %al"},
    {">", "seta %al"},
    {"<=", "setbe %al"},
    {">=", "setae %al"},
}};

const std::array<OperatorLine, 3> INTEGER_ARITHMETIC = {{
    {"+", "addq %rcx, %rax"},
    {"-", "subq %rcx, %rax"},
    {"*", "imulq %rcx, %rax"},
}};

const std::array<OperatorLine, 6> INTEGER_COMPARISONS = {{
    {"==", "sete %al"},
    {"!=", "setne %al"},
    {"<", "setl %al"},
    {">", "setg %al"},
    {"<=", "setle %al"},
    {">=", "setge %al"},
}};

template <std::size_t N>
const OperatorLine* findOperator(const std::array<OperatorLine, N>& table, std::string_view op) {
    for (const OperatorLine& entry : table) {
        if (entry.op == op) {
            return &entry;
        }
    }
    return nullptr;
}

std::string_view trimmed(std::string_view group) { return CodeGenerator::trimView(group); }

// A block number as written after "B"; one too large for an int is no block.
int blockNumber(std::string_view digits, std::string_view text) {
    int number = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (result.ec != std::errc()) {
        throw std::runtime_error("unsupported IR instruction: " + std::string(text));
    }
    return number;
}

} // namespace

// Runs once per IR instruction: every handler and what it calls is inlined
// into it, so an instruction costs one call rather than a dozen.
[[gnu::flatten]] void CodeGenerator::emitInstruction(const std::string& instruction,
                                                     FunctionContext& context) {
    const std::string_view text = trimView(instruction);
    IRFormMatch match;
    if (!matchInstructionForm(text, match)) {
        throw std::runtime_error("unsupported IR instruction: " + std::string(text));
    }
    switch (match.form) {
    case IRForm::IntegerParameter:
        emitIntegerParameter(match, context);
        break;
    case IRForm::DoubleParameter:
        emitDoubleParameter(match, context);
        break;
    case IRForm::Argument:
        context.pendingArguments.emplace_back(trimmed(match.groups[0]));
        break;
    case IRForm::CallWithResult:
        emitCall(match.groups[0], match.groups[1], context);
        break;
    case IRForm::Call:
        emitCall("", std::string(match.groups[0]), context);
        break;
    case IRForm::ConditionalJump:
        emitConditionalJump(match, text, context);
        break;
    case IRForm::Jump:
        emitJump(match, text, context);
        break;
    case IRForm::Return:
        emitReturn(context);
        break;
    case IRForm::ReturnValue:
        emitReturnValue(match, context);
        break;
    case IRForm::Conversion:
        emitConversion(match, context);
        break;
    case IRForm::IntegerToDouble:
        emitIntegerToDouble(match, context);
        break;
    case IRForm::DoubleToString:
        emitDoubleToString(match, context);
        break;
    case IRForm::BinaryOperation:
        emitBinaryOperation(match, context);
        break;
    case IRForm::UnaryOperation:
        emitUnaryOperation(match, context);
        break;
    case IRForm::ElementStore:
        emitElementStore(match, context);
        break;
    case IRForm::Copy:
        emitCopy(match, context);
        break;
    }
}

// if value goto Bn: only the true case jumps; false falls through.
void CodeGenerator::emitConditionalJump(const IRFormMatch& match, std::string_view text,
                                        FunctionContext& context) {
    loadValue(match.groups[0], "%rax", context);
    emitLine("testq %rax, %rax");
    emitJumpTo("jne ", context, blockNumber(match.groups[1], text));
}

// goto Bn
void CodeGenerator::emitJump(const IRFormMatch& match, std::string_view text,
                             FunctionContext& context) {
    emitJumpTo("jmp ", context, blockNumber(match.groups[0], text));
}

// return — main's exit status is 0.
void CodeGenerator::emitReturn(FunctionContext& context) {
    if (context.name == "main") {
        emitLine("xorl %eax, %eax");
    }
    emitLine("jmp ", context.returnLabel);
}

// return value
void CodeGenerator::emitReturnValue(const IRFormMatch& match, FunctionContext& context) {
    const Operand value = readOperand(match.groups[0], context);
    if (isDouble(typeOf(value, context))) {
        loadDouble(value, "%xmm0", context);
    } else {
        loadValue(value, "%rax", context);
    }
    emitLine("jmp ", context.returnLabel);
}

// dest = inttostring|chartostring|booltostring|inttochar|chartoint value
// The character conversions copy all 64 bits: nothing is truncated.
void CodeGenerator::emitConversion(const IRFormMatch& match, FunctionContext& context) {
    const Operand destination = readOperand(match.groups[0], context);
    const std::string_view operation = match.groups[1];
    loadValue(match.groups[2], "%rdi", context);
    if (operation == "inttochar" || operation == "chartoint") {
        storeValue(destination, "%rdi", context);
        recordType(context, destination, operation == "inttochar" ? "character" : "int");
        return;
    }
    emitLine("call vorn_", operation, "@PLT");
    storeValue(destination, "%rax", context);
    recordType(context, destination, "string");
}

// dest = inttodouble value
void CodeGenerator::emitIntegerToDouble(const IRFormMatch& match, FunctionContext& context) {
    const Operand destination = readOperand(match.groups[0], context);
    loadValue(match.groups[1], "%rax", context);
    emitLine("cvtsi2sdq %rax, %xmm0");
    storeDouble(destination, "%xmm0", context);
    recordType(context, destination, "double");
}

// dest = doubletostring value
void CodeGenerator::emitDoubleToString(const IRFormMatch& match, FunctionContext& context) {
    const Operand destination = readOperand(match.groups[0], context);
    loadDouble(match.groups[1], "%xmm0", context);
    emitLine("call vorn_doubletostring@PLT");
    storeValue(destination, "%rax", context);
    recordType(context, destination, "string");
}

// dest = left op right: the double path if either side is a double, then
// string concatenation for "+" with a string side, else the integer path.
void CodeGenerator::emitBinaryOperation(const IRFormMatch& match, FunctionContext& context) {
    const Operand destination = readOperand(match.groups[0], context);
    const Operand left = readOperand(match.groups[1], context);
    const std::string_view op = match.groups[2];
    const Operand right = readOperand(match.groups[3], context);
    const std::string_view leftType = typeOf(left, context);
    const std::string_view rightType = typeOf(right, context);
    if (isDouble(leftType) || isDouble(rightType)) {
        emitDoubleOperation(destination, left, op, right, context);
    } else if (op == "+" && (isString(leftType) || isString(rightType))) {
        emitConcatenation(destination, left, right, context);
    } else {
        emitIntegerOperation(destination, left, op, right, leftType, context);
    }
}

void CodeGenerator::emitDoubleOperation(const Operand& destination, const Operand& left,
                                        std::string_view op, const Operand& right,
                                        FunctionContext& context) {
    loadDouble(left, "%xmm0", context);
    loadDouble(right, "%xmm1", context);
    if (const OperatorLine* arithmetic = findOperator(DOUBLE_ARITHMETIC, op)) {
        emitLine(arithmetic->line);
        storeDouble(destination, "%xmm0", context);
        recordType(context, destination, "double");
        return;
    }
    emitLine("ucomisd %xmm1, %xmm0");
    const OperatorLine* comparison = findOperator(DOUBLE_COMPARISONS, op);
    if (!comparison) {
        throw std::runtime_error("unsupported double operator: " + std::string(op));
    }
    emitLine(comparison->line);
    emitLine("movzbq %al, %rax");
    storeValue(destination, "%rax", context);
    recordType(context, destination, "boolean");
}

void CodeGenerator::emitConcatenation(const Operand& destination, const Operand& left,
                                      const Operand& right, FunctionContext& context) {
    loadValue(left, "%rdi", context);
    loadValue(right, "%rsi", context);
    emitLine("call vorn_concat@PLT");
    storeValue(destination, "%rax", context);
    recordType(context, destination, "string");
}

// Division wraps like the other operators: idivq would trap on the most
// negative value over -1, so a divisor of -1 negates instead. A zero divisor
// still traps, and the runtime reports it.
void CodeGenerator::emitDivision() {
    emitLine("cmpq $-1, %rcx");
    emitLine("jne 1f");
    emitLine("negq %rax");
    emitLine("jmp 2f");
    emitLabel("1");
    emitLine("cqto");
    emitLine("idivq %rcx");
    emitLabel("2");
}

// Signed 64-bit arithmetic and comparisons; && and || on two values that
// are both already computed. A new destination takes the left side's type.
// Nothing the loads or the store write changes a type, so the left side's
// type read before them is still the one to take.
void CodeGenerator::emitIntegerOperation(const Operand& destination, const Operand& left,
                                         std::string_view op, const Operand& right,
                                         std::string_view leftType, FunctionContext& context) {
    loadValue(left, "%rax", context);
    loadValue(right, "%rcx", context);
    if (const OperatorLine* arithmetic = findOperator(INTEGER_ARITHMETIC, op)) {
        emitLine(arithmetic->line);
    } else if (op == "/") {
        emitDivision();
    } else if (op == "&&" || op == "||") {
        emitLine("testq %rax, %rax");
        emitLine("setne %al");
        emitLine("movzbq %al, %rax");
        emitLine("testq %rcx, %rcx");
        emitLine("setne %cl");
        emitLine("movzbq %cl, %rcx");
        emitLine(op == "&&" ? "andq %rcx, %rax" : "orq %rcx, %rax");
    } else {
        const OperatorLine* comparison = findOperator(INTEGER_COMPARISONS, op);
        emitLine("cmpq %rcx, %rax");
        emitLine(comparison->line);
        emitLine("movzbq %al, %rax");
        recordType(context, destination, "boolean");
    }
    storeValue(destination, "%rax", context);
    if (!hasRecordedType(context, destination)) {
        recordType(context, destination, leftType);
    }
}

// dest = op value, op one of ! - +
void CodeGenerator::emitUnaryOperation(const IRFormMatch& match, FunctionContext& context) {
    const Operand destination = readOperand(match.groups[0], context);
    const std::string_view op = match.groups[1];
    const Operand operand = readOperand(match.groups[2], context);
    if (isDouble(typeOf(operand, context))) {
        loadDouble(operand, "%xmm0", context);
        if (op == "-") {
            emitLine("xorpd %xmm1, %xmm1");
            emitLine("subsd %xmm0, %xmm1");
            emitLine("movapd %xmm1, %xmm0");
        }
        storeDouble(destination, "%xmm0", context);
        recordType(context, destination, "double");
        return;
    }
    loadValue(operand, "%rax", context);
    if (op == "!") {
        emitLine("testq %rax, %rax");
        emitLine("sete %al");
        emitLine("movzbq %al, %rax");
        recordType(context, destination, "boolean");
    } else if (op == "-") {
        emitLine("negq %rax");
    }
    storeValue(destination, "%rax", context);
}

// name[index] = value — the array's element type or the source's picks the
// register class; no type is recorded.
void CodeGenerator::emitElementStore(const IRFormMatch& match, FunctionContext& context) {
    const Operand destination = readOperand(match.groups[0], context);
    const Operand source = readOperand(match.groups[1], context);
    if (isDouble(typeOf(destination, context)) || isDouble(typeOf(source, context))) {
        loadDouble(source, "%xmm0", context);
        storeDouble(destination, "%xmm0", context);
    } else {
        loadValue(source, "%rax", context);
        storeValue(destination, "%rax", context);
    }
}

// dest = value — also element loads, literals and names. The source's type
// is read after the store, which may be into the source itself (x = x).
void CodeGenerator::emitCopy(const IRFormMatch& match, FunctionContext& context) {
    const Operand destination = readOperand(match.groups[0], context);
    const Operand source = readOperand(match.groups[1], context);
    if (isDouble(typeOf(destination, context)) || isDouble(typeOf(source, context))) {
        loadDouble(source, "%xmm0", context);
        storeDouble(destination, "%xmm0", context);
        recordType(context, destination, "double");
        return;
    }
    loadValue(source, "%rax", context);
    storeValue(destination, "%rax", context);
    recordType(context, destination, typeOf(source, context));
}
