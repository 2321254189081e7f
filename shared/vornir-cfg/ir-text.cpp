// The model's instructions printed as IR text, in the lowering's spacing.
#include "shared/vornir-cfg/ir-names.h"

#include <initializer_list>

namespace {

// Adds up the sizes first so that the text is allocated once. The parts are only views, so
// temporaries such as the result of number() must last until the call returns, which they do
// inside one return expression.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (std::string_view part : parts) {
        size += part.size();
    }
    std::string text;
    text.reserve(size);
    for (std::string_view part : parts) {
        text += part;
    }
    return text;
}

// Tries the binary, unary and conversion rows in turn. The last lookup is dereferenced without a
// test, so the operation must have a row in one of them; instructionText handles the operations
// without one in its switch.
std::string_view operatorSpelling(IROperation operation) {
    if (const Operators::Operator* row = binaryRow(operation)) {
        return row->spelling;
    }
    if (const Operators::Operator* row = unaryRow(operation)) {
        return row->spelling;
    }
    return conversionRow(operation)->spelling;
}

} // namespace

// The result views the tables, or is empty for no operand. An element is printed from its whole
// spelling, not put together from its array and index; a literal's number indexes the spellings, a
// name's the names.
std::string_view operandText(const IRFunctionTables& tables, const IRRef& operand) {
    switch (operand.kind) {
    case IRRefKind::None:
        return {};
    case IRRefKind::Name:
        return tables.names[operand.number].spelling;
    case IRRefKind::Element:
        return tables.spellings[operand.spelling];
    default:
        return tables.spellings[operand.number];
    }
}

// Indexes the tables unchecked, so every reference of the instruction must exist in them.
std::string instructionText(const IRFunctionTables& tables, const IRInstruction& instruction) {
    const std::string_view result = operandText(tables, instruction.result);
    const std::string_view left = operandText(tables, instruction.left);
    const auto number = [](int value) { return std::to_string(value); };
    switch (instruction.operation) {
    case IROperation::Parameter:
        return joined({"param ", typeSpelling(instruction.type), " ", result});
    case IROperation::Argument:
        return joined({"arg ", left});
    case IROperation::Call:
        // The number after the callee is read from target, the field that holds the block number
        // in a jump.
        if (instruction.result.kind == IRRefKind::None) {
            return joined({"call ", tables.spellings[instruction.callee], ", ",
                           number(instruction.target)});
        }
        return joined({result, " = call ", tables.spellings[instruction.callee], ", ",
                       number(instruction.target)});
    case IROperation::ConditionalJump:
        return joined({"if ", left, " goto B", number(instruction.target)});
    case IROperation::Jump:
        return "goto B" + number(instruction.target);
    case IROperation::Return:
        return instruction.left.kind == IRRefKind::None ? "return" : joined({"return ", left});
    case IROperation::Copy:
    case IROperation::ElementLoad:
    case IROperation::ElementStore:
        return joined({result, " = ", left});
    default:
        break;
    }
    const std::string_view op = operatorSpelling(instruction.operation);
    if (binaryRow(instruction.operation)) {
        return joined(
            {result, " = ", left, " ", op, " ", operandText(tables, instruction.right)});
    }
    // With the operator "!" and the operand x this gives "t = ! x" when spaced and "t = !x" when
    // not.
    if (unaryRow(instruction.operation)) {
        return joined({result, " = ", op, instruction.spacedOperator ? " " : "", left});
    }
    return joined({result, " = ", op, " ", left});
}
