// Reads, writes and effects of the instruction forms.
#include "optimizer/operands.h"

namespace Optimizer {
namespace {

// Classifies instruction forms by what they read, write and do, and builds or rewrites the
// operands and instructions that passes put in their place. The queries switch on the form, with a
// default for forms not listed: no left read, no name written, but an effect present. Constructed
// operands get their text from the arena, literals and names through one helper, elements by
// printing array and index together. The rewriting functions change the instruction they are given
// in place.
bool isNonZeroIntegerLiteral(const IROperand& operand) {
    if (operand.kind != IROperandKind::Integer) {
        return false;
    }
    // Looks for a character other than a sign or zero: "-0" and "00" have none and give false,
    // while "-10" stops at the 1 and gives true.
    return operand.text.find_first_not_of("+-0") != std::string::npos;
}

} // namespace

bool readsLeft(IRForm form) {
    switch (form) {
    case IRForm::Argument:
    case IRForm::ConditionalJump:
    case IRForm::ReturnValue:
    case IRForm::Conversion:
    case IRForm::IntegerToDouble:
    case IRForm::DoubleToString:
    case IRForm::BinaryOperation:
    case IRForm::UnaryOperation:
    // The left operand of a store is the value stored; the array and index sit in the destination,
    // which the visitors handle separately.
    case IRForm::ElementStore:
    case IRForm::Copy:
        return true;
    default:
        return false;
    }
}

const IROperand* writtenName(const StructuredInstruction& instruction) {
    switch (instruction.form) {
    case IRForm::IntegerParameter:
    case IRForm::DoubleParameter:
    case IRForm::CallWithResult:
    case IRForm::Conversion:
    case IRForm::IntegerToDouble:
    case IRForm::DoubleToString:
    case IRForm::BinaryOperation:
    case IRForm::UnaryOperation:
    case IRForm::Copy:
        // A listed form may still have a destination that is no plain name, so the kind decides.
        // The pointer returned points into the instruction and lasts no longer than it.
        if (instruction.destination.kind == IROperandKind::Name) {
            return &instruction.destination;
        }
        return nullptr;
    default:
        return nullptr;
    }
}

bool hasEffect(const StructuredInstruction& instruction) {
    switch (instruction.form) {
    case IRForm::Conversion:
    case IRForm::IntegerToDouble:
    case IRForm::DoubleToString:
    case IRForm::UnaryOperation:
    case IRForm::Copy:
        break;
    case IRForm::BinaryOperation:
        // A division stays unless its divisor is a literal double or a non-zero literal integer: x
        // / 2 may go when unread, x / n may not. An element on the right counts because reading it
        // has a bounds check.
        if (instruction.right.kind == IROperandKind::Element ||
            (instruction.op == "/" && !isNonZeroIntegerLiteral(instruction.right) &&
             instruction.right.kind != IROperandKind::Double)) {
            return true;
        }
        break;
    // Forms not listed count as having an effect, so a new form is kept until someone adds it
    // above.
    default:
        return true;
    }
    return instruction.left.kind == IROperandKind::Element ||
           instruction.destination.kind != IROperandKind::Name;
}

namespace {

IRValueType literalType(IROperandKind kind) {
    switch (kind) {
    case IROperandKind::Integer: return IRValueType::Int;
    case IROperandKind::Double: return IRValueType::Double;
    case IROperandKind::String: return IRValueType::String;
    case IROperandKind::Character: return IRValueType::Character;
    case IROperandKind::True:
    case IROperandKind::False: return IRValueType::Boolean;
    default: return IRValueType::None;
    }
}

IROperand textOperand(TextArena& texts, IROperandKind kind, std::string text,
                      IRValueType type) {
    IROperand operand;
    operand.kind = kind;
    operand.text = texts.keep(std::move(text));
    operand.valueType = type;
    return operand;
}

} // namespace

IROperand literalOperand(TextArena& texts, IROperandKind kind, std::string text) {
    return textOperand(texts, kind, std::move(text), literalType(kind));
}

IROperand nameOperand(TextArena& texts, std::string name, IRValueType type) {
    return textOperand(texts, IROperandKind::Name, std::move(name), type);
}

IROperand elementOperand(TextArena& texts, const IROperand& element, IROperand index) {
    // Starting from a copy keeps the array's slot and value type, so the new element still refers
    // to the same array.
    IROperand result = element;
    const std::size_t nameLength = element.arrayName.size();
    result.text = texts.keep(std::string(element.arrayName) + "[" + printOperand(index) + "]");
    // The array name becomes a view of the new text's start: for a[i] with index 3, the text is
    // "a[3]" and the name its first character.
    result.arrayName = result.text.substr(0, nameLength);
    result.index = index;
    return result;
}

IROperand elementIndex(const IROperand& element) { return element.indexOperand(); }

void turnIntoCopy(StructuredInstruction& instruction, IROperand value) {
    // Building a fresh instruction leaves no operator, right operand or callee of the old one
    // behind. The value comes in by value, so a caller may pass the instruction's own left
    // operand.
    StructuredInstruction copy;
    copy.form = IRForm::Copy;
    copy.destination = std::move(instruction.destination);
    copy.left = std::move(value);
    // Still the source line's work, for -g's line table.
    copy.line = instruction.line;
    instruction = std::move(copy);
}

void spellSignAsOperator(StructuredInstruction& copy) {
    const std::string_view text = copy.left.text;
    const bool signedNumber = (copy.left.kind == IROperandKind::Integer ||
                               copy.left.kind == IROperandKind::Double) &&
                              (text.starts_with('-') || text.starts_with('+'));
    if (copy.form != IRForm::Copy || !signedNumber) {
        return;
    }
    copy.form = IRForm::UnaryOperation;
    copy.op = text.substr(0, 1);
    // The row is looked up from the operator just set, so "-1" becomes operator "-" applied to
    // "1". The local view still spans the whole text until the last line shortens the operand.
    copy.operatorRow = Operators::findUnary(copy.op);
    copy.spacedOperator = false;
    copy.left.text = text.substr(1);
}

} // namespace Optimizer
