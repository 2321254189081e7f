/*
 * Builds a symbol from a type node and a declaring node, copying out the name, type, range and
 * line, then filling what the declaration's kind adds: parameters, an initial value or an array
 * size. Malformed nodes stop the process, so a constructed symbol has passed these checks. An
 * array size given by name stays unresolved until a caller supplies the symbol for it, after which
 * getArraySize reads through to that symbol.
 */
#include "shared/symboltable/symbol.h"

#include "shared/ast/node.h"

#include <cstdlib>
#include <iostream>

namespace {

[[noreturn]] void internalError(const std::string& message) {
    // Does not return: the constructor dereferences its pointers right after the checks that call
    // this.
    std::cerr << "Internal error: " << message << std::endl;
    std::abort();
}

} // namespace

Symbol::Symbol(Node* typeNode, Node* decl) {
    const NodeKind kind = decl ? decl->getNodeKind() : NodeKind::Other;
    // A null decl was mapped to Other above, so this check rejects it too and decl can be used
    // from here on.
    if (kind != NodeKind::Declarator && kind != NodeKind::FunctionDeclaration &&
        kind != NodeKind::ArrayDeclarator && kind != NodeKind::Parameter) {
        internalError("Symbol constructed from invalid node kind: " +
                      (decl ? decl->getKind() : std::string("<null>")));
    }
    if (!typeNode || typeNode->getNodeKind() != NodeKind::Type) {
        internalError("Symbol constructed without a Type node.");
    }
    name = decl->getStringValue();
    type = typeNode->getStringValue();
    range = decl->getRange();

    if (kind == NodeKind::FunctionDeclaration) {
        isFunction = true;
        scope = name;
        const auto& children = decl->getChildren();
        // The size test comes first, as children[1] is read only if it exists.
        if (children.size() < 2 || children[1]->getNodeKind() != NodeKind::ParameterList) {
            internalError("FunctionDeclaration node has no ParameterList child.");
        }
        for (Node* parameter : children[1]->getChildren()) {
            if (parameter->getNodeKind() == NodeKind::Parameter) {
                Node* parameterType =
                    parameter->hasChildren() ? parameter->getChildren()[0] : nullptr;
                // A parameter without children passes a null type, which the nested constructor
                // rejects by aborting. These symbols belong to this one, so filing one in a
                // SymbolTable as well would delete it twice.
                parameters.push_back(new Symbol(parameterType, parameter));
            }
        }
    } else if (kind == NodeKind::Declarator) {
        const auto& children = decl->getChildren();
        // The value sits two levels down, as the first child of the declarator's first child.
        // Without it, the value fields keep their defaults.
        if (!children.empty() && children[0]->hasChildren()) {
            recordInitialValue(children[0]->getChildren()[0]);
        }
    } else if (kind == NodeKind::ArrayDeclarator) {
        isArray = true;
        const auto& children = decl->getChildren();
        if (!children.empty()) {
            const Node* size = children[0];
            if (size->getNodeKind() == NodeKind::IntLiteral) {
                arraySizeValue = size->getIntValue();
            } else {
                // Only the text is kept here; until updateArraySizeSymbol is called, getArraySize
                // gives 0.
                arraySizeSymbolName = size->getStringValue();
            }
        }
    }
    line = decl->getLine();
}

Symbol::~Symbol() {
    for (Symbol* parameter : parameters) {
        delete parameter;
    }
}

// Only the top node of the initializer is consulted: a literal gives its
// value, a name or an operator its text.
void Symbol::recordInitialValue(const Node* expression) {
    switch (expression->getValueType()) {
    case Node::ValueType::String: stringValue = expression->getStringValue(); break;
    case Node::ValueType::Int: intValue = expression->getIntValue(); break;
    case Node::ValueType::Double: doubleValue = expression->getDoubleValue(); break;
    case Node::ValueType::Char: charValue = expression->getCharValue(); break;
    case Node::ValueType::Bool: boolValue = expression->getBoolValue(); break;
    case Node::ValueType::None: break;
    }
}

int Symbol::getArraySize() const {
    // Reads the size symbol at each call, so that symbol must outlive this one. With a size symbol
    // whose intValue is 10, the result is 10 whatever arraySizeValue holds.
    return arraySizeSymbol ? arraySizeSymbol->getIntValue() : arraySizeValue;
}

void Symbol::printSymbol() const {
    std::cout << "name: " << name << '\n';
    std::cout << "type: " << type << '\n';
    // An array skips the value lines even in scope "global", and prints a size only if it has a
    // positive literal or a resolved size symbol.
    if (!isArray && scope != "global") {
        if (type == "int") {
            std::cout << "integer value: " << intValue << '\n';
        } else if (type == "double") {
            std::cout << "double value: " << doubleValue << '\n';
        } else if (type == "character") {
            std::cout << "character value: " << charValue << '\n';
        } else if (type == "boolean") {
            std::cout << "boolean value: " << (boolValue ? "true" : "false") << '\n';
        } else if (type == "string") {
            std::cout << "string value: " << stringValue << '\n';
        } else if (type == "void") {
            std::cout << "void type" << '\n';
        } else {
            std::cout << "value: <unknown type>" << '\n';
        }
    } else if (isArray && arraySizeValue > 0) {
        std::cout << "array size: " << arraySizeValue << '\n';
    } else if (isArray && arraySizeSymbol) {
        std::cout << "array size symbol: " << arraySizeSymbol->getName() << '\n';
    }
    if (isFunction) {
        std::cout << "function parameters: ";
        for (const Symbol* parameter : parameters) {
            std::cout << parameter->name << " (" << parameter->type << "), ";
        }
        std::cout << '\n';
    }
    std::cout << "source line: " << line << '\n';
    std::cout << "--------------------------" << '\n';
}
