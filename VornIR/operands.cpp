// The operands of the function being lowered: its names, numbered in its
// name table with the type the analyser gave them, and literals by their
// spelling.
#include "VornIR/VornIR.h"
#include "VornIR/internalError.h"

#include "shared/symboltable/symbol.h"

// A name the analyser resolved is numbered once for its symbol, when it is
// first met, and by the symbol from then on; one it did not (a tree built
// by hand) by its spelling each time. A name whose type is not known yet
// goes to the table again, which gives it the type it is met with.
IRRef VornIR::name(const Node* node, IRNameKind kind, const std::string& type) {
    IRNameTable& names = currentFunction->names();
    const Symbol* symbol = node->getSymbol();
    std::uint32_t number = 0;
    if (!symbol) {
        number = names.number(node->getStringValue(), kind, typeNamed(type));
    } else {
        if (symbol->getPosition() >= symbolNumbers.size()) {
            symbolNumbers.resize(symbol->getPosition() + 1, UNNUMBERED);
        }
        std::uint32_t& known = symbolNumbers[symbol->getPosition()];
        if (known == UNNUMBERED || names[known].type == IRValueType::None) {
            known = names.number(node->getStringValue(), kind, typeNamed(type));
        }
        number = known;
    }
    return nameOperand(number);
}

IRRef VornIR::nameOperand(std::uint32_t number) const {
    IRRef operand;
    operand.kind = IRRefKind::Name;
    operand.number = number;
    operand.type = currentFunction->names()[number].type;
    return operand;
}

// A name in an expression or a place. Every name is declared before it is
// used, so the table knows its kind.
IRRef VornIR::identifier(Node* node) {
    return name(node, IRNameKind::Local, node->getSemanticType());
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
