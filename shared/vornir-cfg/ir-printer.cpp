// Structured instructions back to IR text, in the lowering's spacing.
#include "shared/vornir-cfg/ir-structured.h"

std::string printOperand(const IROperand& operand) {
    if (operand.kind == IROperandKind::Element && !operand.index.empty()) {
        return operand.arrayName + "[" + printOperand(operand.index.front()) + "]";
    }
    return operand.text;
}

std::string printInstruction(const StructuredInstruction& instruction) {
    const std::string destination = printOperand(instruction.destination);
    const std::string left = printOperand(instruction.left);
    switch (instruction.form) {
    case IRForm::IntegerParameter:
        return "param " + instruction.type + " " + destination;
    case IRForm::DoubleParameter:
        return "param double " + destination;
    case IRForm::Argument:
        return "arg " + left;
    case IRForm::CallWithResult:
        return destination + " = call " + instruction.callee + ", " +
               std::to_string(instruction.argumentCount);
    case IRForm::Call:
        return "call " + instruction.callee + ", " + std::to_string(instruction.argumentCount);
    case IRForm::ConditionalJump:
        return "if " + left + " goto B" + std::to_string(instruction.target);
    case IRForm::Jump:
        return "goto B" + std::to_string(instruction.target);
    case IRForm::Return:
        return "return";
    case IRForm::ReturnValue:
        return "return " + left;
    case IRForm::Conversion:
    case IRForm::IntegerToDouble:
    case IRForm::DoubleToString:
        return destination + " = " + instruction.op + " " + left;
    case IRForm::UnaryOperation:
        return destination + " = " + instruction.op + (instruction.spacedOperator ? " " : "") + left;
    case IRForm::BinaryOperation:
        return destination + " = " + left + " " + instruction.op + " " +
               printOperand(instruction.right);
    case IRForm::ElementStore:
    case IRForm::Copy:
        return destination + " = " + left;
    }
    return "";
}
