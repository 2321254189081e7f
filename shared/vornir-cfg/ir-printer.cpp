// Structured instructions back to IR text, in the lowering's spacing.
#include "shared/vornir-cfg/ir-structured.h"

#include <initializer_list>

namespace {

// The parts one after another: the fields are views, and std::string has no
// + for them.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) {
        text += part;
    }
    return text;
}

} // namespace

// An element is put together from its parts, not taken from its `text`, so white space inside the
// brackets is lost: `a[ i ]` comes back as `a[i]`. The model's element spellings are made here
// too.
std::string printOperand(const IROperand& operand) {
    if (operand.kind == IROperandKind::Element) {
        return joined({operand.arrayName, "[", operand.index.text, "]"});
    }
    return std::string(operand.text);
}

std::string printInstruction(const StructuredInstruction& instruction) {
    // Done for every form, used or not; the right operand is printed only where a binary operation
    // needs it.
    const std::string destination = printOperand(instruction.destination);
    const std::string left = printOperand(instruction.left);
    switch (instruction.form) {
    case IRForm::IntegerParameter:
        // The one parameter form that carries its type as a word; for a double the form itself
        // says it.
        return joined({"param ", instruction.type, " ", destination});
    case IRForm::DoubleParameter:
        return "param double " + destination;
    case IRForm::Argument:
        return "arg " + left;
    case IRForm::CallWithResult:
        return joined({destination, " = call ", instruction.callee, ", ", std::to_string(instruction.argumentCount)});
    case IRForm::Call:
        return joined({"call ", instruction.callee, ", ", std::to_string(instruction.argumentCount)});
    case IRForm::ConditionalJump:
        return joined({"if ", left, " goto B", std::to_string(instruction.target)});
    case IRForm::Jump:
        return "goto B" + std::to_string(instruction.target);
    case IRForm::Return:
        return "return";
    case IRForm::ReturnValue:
        return "return " + left;
    // A conversion's operator is a word and needs the space after it; a unary operator follows
    // `spacedOperator`, so `-x` and `- x` both come back as they were written.
    case IRForm::Conversion:
    case IRForm::IntegerToDouble:
    case IRForm::DoubleToString:
        return joined({destination, " = ", instruction.op, " ", left});
    case IRForm::UnaryOperation:
        return joined(
            {destination, " = ", instruction.op, instruction.spacedOperator ? " " : "", left});
    case IRForm::BinaryOperation:
        return joined({destination, " = ", left, " ", instruction.op, " ",
                       printOperand(instruction.right)});
    // Both read the same as text: only the destination's own spelling, `a[i]` or `a`, tells a
    // store from a copy.
    case IRForm::ElementStore:
    case IRForm::Copy:
        return joined({destination, " = ", left});
    }
    // Reached only by a value that is none of the forms above.
    return "";
}
