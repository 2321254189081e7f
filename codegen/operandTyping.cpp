// Operand typing: every operand gets the semantic type that picks the
// integer, string or double code path where it is read. A literal's kind
// gives its type, an element takes its array's declared type, and a name
// takes the type last recorded for it: its declared type at first, then the
// result type of each instruction that writes it, in the order the
// instructions are written out. Without a type a name is an int.
#include "codegen/codeGenerator.h"

#include "shared/operators/operators.h"


namespace {

bool isDouble(std::string_view type) { return type == "double"; }
bool isString(std::string_view type) { return type == "string"; }

} // namespace

// The typing walk of one function: the types recorded so far by slot.
class CodeGenerator::OperandTyping {
public:
    OperandTyping(CodeGenerator& generator, FunctionContext& context)
        : generator(generator), context(context) {
        recorded.reserve(context.frame.size());
        for (const FrameSlot& slot : context.frame.slots()) {
            recorded.push_back(slot.declaredType == IRValueType::None
                                   ? std::nullopt
                                   : std::optional(typeSpelling(slot.declaredType)));
        }
    }

    // An argument is typed where it is met and again at its call, which
    // gives it the type its value has there; it has no other operand.
    void type(StructuredInstruction& instruction) {
        if (instruction.form == IRForm::Argument) {
            typeOperand(instruction.left);
            arguments.push_back(&instruction.left);
            return;
        }
        typeOperand(instruction.destination);
        typeOperand(instruction.left);
        typeOperand(instruction.right);
        recordResult(instruction);
    }

private:
    // A form's unused operands stay untyped. Most operands are names with
    // a slot.
    void typeOperand(IROperand& operand) {
        if (operand.kind == IROperandKind::Name && operand.slot) {
            operand.type = recorded[*operand.slot].value_or("int");
        } else if (!operand.text.empty()) {
            operand.type = typeOf(operand);
        }
    }

    // A name without a recorded type has its declared one.
    std::string_view typeOf(const IROperand& operand) const {
        switch (operand.kind) {
        case IROperandKind::Name:
            if (operand.slot) {
                return recorded[*operand.slot].value_or("int");
            }
            return symbolType(operand).value_or("int");
        case IROperandKind::Element:
            return declaredType(operand).value_or("int");
        case IROperandKind::Integer:
            return "int";
        case IROperandKind::Double:
            return "double";
        case IROperandKind::String:
            return "string";
        case IROperandKind::Character:
            return "character";
        case IROperandKind::True:
        case IROperandKind::False:
            break;
        }
        return "boolean";
    }

    // Names with a slot were looked up while planning; only the others
    // (words of the IR used as values) need the symbol table.
    std::optional<std::string_view> declaredType(const IROperand& operand) const {
        if (operand.slot) {
            const IRValueType declared = context.frame[*operand.slot].declaredType;
            return declared == IRValueType::None ? std::nullopt
                                                 : std::optional(typeSpelling(declared));
        }
        return symbolType(operand);
    }

    std::optional<std::string_view> symbolType(const IROperand& operand) const {
        const Symbol* symbol = generator.symbolTable.lookup(context.name, std::string(operand.slotName()), 0);
        if (!symbol) {
            return std::nullopt;
        }
        return generator.typeName(symbol->getType());
    }

    // Only names with a slot get a type.
    void record(const IROperand& name, std::string_view type) {
        if (name.kind != IROperandKind::Element && name.slot) {
            recorded[*name.slot] = type;
        }
    }

    // A declared type counts as recorded.
    bool hasRecordedType(const IROperand& name) const {
        return name.kind != IROperandKind::Element && name.slot && recorded[*name.slot];
    }

    void recordResult(StructuredInstruction& instruction);
    void typeArguments();
    void recordCall(const StructuredInstruction& instruction);
    void recordBinaryResult(const StructuredInstruction& instruction);

    CodeGenerator& generator;
    FunctionContext& context;
    // By slot: the result type of the last instruction that wrote the name,
    // its declared type before any did.
    std::vector<std::optional<std::string_view>> recorded;
    // The arguments of the next call: typed where the call is.
    std::vector<IROperand*> arguments;
};

void CodeGenerator::OperandTyping::recordResult(StructuredInstruction& instruction) {
    const IROperand& destination = instruction.destination;
    switch (instruction.form) {
    case IRForm::IntegerParameter:
        record(destination, generator.typeName(instruction.type));
        break;
    case IRForm::DoubleParameter:
        record(destination, "double");
        break;
    case IRForm::CallWithResult:
    case IRForm::Call:
        recordCall(instruction);
        break;
    case IRForm::Conversion:
    case IRForm::IntegerToDouble:
    case IRForm::DoubleToString:
        record(destination, instruction.conversionRow->target);
        break;
    case IRForm::BinaryOperation:
        recordBinaryResult(instruction);
        break;
    case IRForm::UnaryOperation:
        if (isDouble(instruction.left.type)) {
            record(destination, "double");
        } else if (instruction.operatorRow->integerResult ==
                   Operators::IntegerResult::Boolean) {
            record(destination, "boolean");
        }
        break;
    case IRForm::Copy:
        record(destination,
               isDouble(destination.type) ? "double" : instruction.left.type);
        break;
    default:
        break;
    }
}

// The arguments met since the last call, with the types recorded now.
void CodeGenerator::OperandTyping::typeArguments() {
    for (IROperand* argument : arguments) {
        typeOperand(*argument);
    }
    arguments.clear();
}

// The arguments take the types their values have at the call.
void CodeGenerator::OperandTyping::recordCall(const StructuredInstruction& instruction) {
    typeArguments();
    const Callee& callee = generator.lookUpCallee(instruction.callee);
    context.callees.push_back(&callee);
    if (instruction.form == IRForm::CallWithResult && callee.symbol) {
        record(instruction.destination, callee.resultType);
    }
}

// The double path if either side is a double, then string concatenation for
// "+" with a string side, else the integer path. A new destination of the
// integer path takes the left side's type.
void CodeGenerator::OperandTyping::recordBinaryResult(const StructuredInstruction& instruction) {
    const IROperand& destination = instruction.destination;
    const Operators::Operator* op = instruction.operatorRow;
    const std::string_view left = instruction.left.type;
    const std::string_view right = instruction.right.type;
    if (isDouble(left) || isDouble(right)) {
        if (op->doubleComparison) {
            record(destination, "boolean");
        } else if (!op->doubleLines.empty()) {
            record(destination, "double");
        }
        return;
    }
    if (instruction.op == "+" && (isString(left) || isString(right))) {
        record(destination, "string");
        return;
    }
    if (op->integerResult == Operators::IntegerResult::Boolean) {
        record(destination, "boolean");
    }
    if (!hasRecordedType(destination)) {
        record(destination, left);
    }
}

void CodeGenerator::typeOperands(FunctionContext& context) {
    OperandTyping typing(*this, context);
    for (StructuredInstruction& instruction : instructions) {
        typing.type(instruction);
    }
}
