// The operands of the function being lowered: its names, numbered in its
// name table with the type the analyser gave them, and literals by their
// spelling.
#include "VornIR/VornIR.h"
#include "VornIR/internalError.h"

IRRef VornIR::name(const std::string& spelling, IRNameKind kind, const std::string& type) {
    IRRef operand;
    operand.kind = IRRefKind::Name;
    operand.number = currentFunction->names().number(spelling, kind, typeNamed(type));
    operand.type = currentFunction->names()[operand.number].type;
    return operand;
}

// A name in an expression or a place. Every name is declared before it is
// used, so the table knows its kind.
IRRef VornIR::identifier(Node* node) {
    return name(node->getStringValue(), IRNameKind::Local, node->getSemanticType());
}

// array[index]: the index is a name or an integer literal.
IRRef VornIR::element(const IRRef& array, const IRRef& index, const std::string& type) {
    IRRef operand;
    operand.kind = IRRefKind::Element;
    operand.number = array.number;
    operand.indexKind = index.kind;
    operand.index = index.number;
    operand.value = index.value;
    const IRValueType elementType = typeNamed(type);
    operand.type = elementType == IRValueType::None ? array.type : elementType;
    std::string spelling(textOf(array));
    spelling += '[';
    spelling += textOf(index);
    spelling += ']';
    operand.spelling = currentFunction->spellings().number(spelling);
    return operand;
}

IRRef VornIR::integer(std::int64_t value) {
    return spelled(IRRefKind::Integer, std::to_string(value), value);
}

IRRef VornIR::spelled(IRRefKind kind, const std::string& spelling, std::int64_t value) {
    IRRef operand;
    operand.kind = kind;
    operand.number = currentFunction->spellings().number(spelling);
    operand.value = value;
    switch (kind) {
    case IRRefKind::Integer: operand.type = IRValueType::Int; break;
    case IRRefKind::Double: operand.type = IRValueType::Double; break;
    case IRRefKind::Character: operand.type = IRValueType::Character; break;
    case IRRefKind::Boolean: operand.type = IRValueType::Boolean; break;
    default: operand.type = IRValueType::String; break;
    }
    return operand;
}

std::string_view VornIR::textOf(const IRRef& operand) const {
    return currentFunction->operandText(operand);
}
