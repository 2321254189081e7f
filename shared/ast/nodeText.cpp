// The text forms of a node: the JSON dump, literal values as text and the
// debug print used when the analyser meets a tree it cannot handle.
#include "shared/ast/node.h"
#include "shared/error/error.h"

#include <cstdio>
#include <iostream>
#include <sstream>

namespace {

bool usesNameKey(const std::string& kind) {
    return kind == "Declarator" || kind == "ArrayDeclarator" || kind == "FunctionDeclaration" ||
           kind == "Identifier" || kind == "Parameter";
}

} // namespace

std::string formatGeneral15(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

std::string Node::indent(int level) const {
    return std::string(static_cast<std::size_t>(2 * level), ' ');
}

std::string Node::escapeJSON(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '"': escaped += "\\\""; break;
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        case '\b': escaped += "\\b"; break;
        case '\f': escaped += "\\f"; break;
        case '\0': escaped += "\\u0000"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

void Node::writeJSONValue(std::ostream& out) const {
    switch (valueType) {
    case ValueType::String: out << '"' << escapeJSON(stringValue) << '"'; break;
    case ValueType::Int: out << intValue; break;
    case ValueType::Double: out << formatGeneral15(doubleValue); break;
    case ValueType::Char: out << '"' << escapeJSON(std::string(1, charValue)) << '"'; break;
    case ValueType::Bool: out << (boolValue ? "true" : "false"); break;
    case ValueType::None: break;
    }
}

std::string Node::toJSON(int level) const {
    std::ostringstream text;
    writeJSON(text, level);
    return text.str();
}

// Children are written straight into the one stream: building each subtree
// as a string of its own would copy every byte once per level above it.
void Node::writeJSON(std::ostream& text, int level) const {
    const std::string member = indent(level + 1);
    text << indent(level) << "{\n";
    text << member << "\"kind\": \"" << escapeJSON(kind) << "\",\n";
    if (kind == "Program") {
        text << member << "\"sourceFile\": \"" << escapeJSON(Error::getSourceFile()) << '"';
    } else {
        text << member << "\"sourceLine\": \"" << line << '"';
    }
    if (hasValue()) {
        text << ",\n" << member << '"' << (usesNameKey(kind) ? "name" : "value") << "\": ";
        writeJSONValue(text);
    }
    if (hasSemanticType()) {
        text << ",\n" << member << "\"type\": \"" << escapeJSON(semanticType) << '"';
    }
    if (hasChildren()) {
        text << ",\n" << member << "\"children\": [\n";
        for (std::size_t i = 0; i < children.size(); ++i) {
            children[i]->writeJSON(text, level + 2);
            if (i + 1 < children.size()) {
                text << ',';
            }
            text << '\n';
        }
        text << member << ']';
    }
    text << '\n' << indent(level) << '}';
}

void Node::printJSON(std::ostream& out, int level) const {
    out << toJSON(level) << '\n';
    out.flush();
}

void Node::printJSON() const {
    printJSON(std::cout, 0);
}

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

void Node::printNode() {
    std::cout << "kind: " << kind << std::endl;
    std::cout << "type: " << typeAsString() << std::endl;
    std::cout << "semantic type: " << semanticType << std::endl;
    std::cout << "string value: " << stringValue << std::endl;
    std::cout << "integer value: " << intValue << std::endl;
    std::cout << "double value: " << doubleValue << std::endl;
    std::cout << "character value: " << std::string(1, charValue) << std::endl;
    std::cout << "boolean value: " << boolValue << std::endl;
    std::cout << "children:" << std::endl;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Node* child = children[i];
        std::cout << "  child " << i << std::endl;
        std::cout << "      kind: " << child->kind << std::endl;
        std::cout << "      string value: " << child->stringValue << std::endl;
        std::cout << "      integer value: " << child->intValue << std::endl;
        std::cout << "      double value: " << child->doubleValue << std::endl;
        std::cout << "      character value: " << std::string(1, child->charValue) << std::endl;
        std::cout << "      boolean value: " << child->boolValue << std::endl;
    }
}
