// The text forms of a node besides its JSON dump (nodeJSON.cpp): literal
// values as text and the debug print used when the analyser meets a tree it
// cannot handle.
#include "shared/ast/node.h"

#include <cstdio>
#include <iostream>

std::string formatGeneral15(double value) {
    char buffer[64];
    // The longest finite results, such as -1.23456789012345e-308, take 22 characters, so the
    // buffer has room to spare. Fifteen digits also drop rounding noise: 0.1 + 0.2 is written 0.3.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

// Strings and characters come back raw, without quotes or escapes. A node with no value and an
// empty string literal both give "", so hasValue() is what tells them apart.
std::string Node::valueAsString() const {
    switch (valueType) {
    case ValueType::None: return "";
    case ValueType::String: return stringValue;
    case ValueType::Int: return std::to_string(intValue);
    case ValueType::Double: return formatGeneral15(doubleValue);
    case ValueType::Char: return std::string(1, charValue);
    case ValueType::Bool: return boolValue ? "true" : "false";
    }
    return "";
}

// Goes by the literal's valueType and ignores the semantic type. An Int gives "integer", whereas
// the operator tables spell that type "int", so the two vocabularies are not interchangeable.
std::string Node::typeAsString() const {
    switch (valueType) {
    case ValueType::None: return "";
    case ValueType::String: return "string";
    case ValueType::Int: return "integer";
    case ValueType::Double: return "double";
    case ValueType::Char: return "character";
    case ValueType::Bool: return "boolean";
    }
    return "";
}

// Prints the value fields whichever one is in use; the type line tells which counts. Children are
// shown one level deep without recursion, so a very deep tree costs no extra stack.
void Node::printNode() {
    std::cout << "kind: " << *kindName << std::endl;
    std::cout << "type: " << typeAsString() << std::endl;
    std::cout << "semantic type: " << *semanticType << std::endl;
    std::cout << "string value: " << stringValue << std::endl;
    std::cout << "integer value: " << intValue << std::endl;
    std::cout << "double value: " << doubleValue << std::endl;
    std::cout << "character value: " << std::string(1, charValue) << std::endl;
    // Comes out as 1 or 0 under the stream's default flags, unlike the words valueAsString gives.
    std::cout << "boolean value: " << boolValue << std::endl;
    std::cout << "children:" << std::endl;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Node* child = children[i];
        std::cout << "  child " << i << std::endl;
        std::cout << "      kind: " << *child->kindName << std::endl;
        std::cout << "      string value: " << child->stringValue << std::endl;
        std::cout << "      integer value: " << child->intValue << std::endl;
        std::cout << "      double value: " << child->doubleValue << std::endl;
        std::cout << "      character value: " << std::string(1, child->charValue) << std::endl;
        std::cout << "      boolean value: " << child->boolValue << std::endl;
    }
}
