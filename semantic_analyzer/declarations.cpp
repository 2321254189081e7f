// Declarations: scalar initializers against the declared type, array sizes,
// and array initialization lists against the element type and the size.
#include "semantic_analyzer/semanticAnalyzer.h"

#include "shared/error/error.h"

// Declaration: Type (DeclaratorList | ArrayDeclarator)
void SemanticAnalyzer::visitDeclaration(Node* node) {
    const auto& children = node->getChildren();
    if (children.size() < 2 || children[0]->getNodeKind() != NodeKind::Type) {
        Error::semantic("Malformed declaration.", node->where());
        return;
    }
    const std::string& declaredType = children[0]->getStringValue();
    Node* declared = children[1];

    if (declared->getNodeKind() == NodeKind::DeclaratorList) {
        for (Node* declarator : declared->getChildren()) {
            visitDeclarator(declaredType, declarator);
        }
    } else if (declared->getNodeKind() == NodeKind::ArrayDeclarator) {
        visitArrayDeclarator(declaredType, declared);
    } else {
        Error::semantic("Malformed declaration.", node->where());
    }
}

// Declarator(name): Initializer(expression | CastExpression)
void SemanticAnalyzer::visitDeclarator(const std::string& declaredType, Node* declarator) {
    if (!declarator->hasChildren()) {
        internalError("Internal error: Declarator node has no children.", declarator);
    }
    Node* initializer = declarator->getChildren().back();
    if (initializer->getNodeKind() != NodeKind::Initializer || !initializer->hasChildren()) {
        internalError("Internal error: Initializer node is malformed.");
    }
    const std::string actual = inferExpressionType(initializer->getChildren()[0]);
    if (declaredType == "void") {
        reportVoidDeclaration("Variable", declarator);
    } else if (!actual.empty() && !isAssignable(declaredType, actual)) {
        reportTypeMismatch(declaredType, actual, declarator->where());
    }
    checkDeclaredName(declarator);
    declarator->setSymbol(declare(declarator->getStringValue()));
}

// ArrayDeclarator(name): size [InitializationList] Declarator*
// Declarators written after the array get no symbol and no code; they are
// not looked at.
void SemanticAnalyzer::visitArrayDeclarator(const std::string& elementType, Node* array) {
    const auto& children = array->getChildren();
    if (children.empty()) {
        internalError("Internal error: ArrayDeclarator node has no children.");
    }
    checkArraySize(children[0]);
    if (elementType == "void") {
        reportVoidDeclaration("Array", array);
    } else if (children.size() > 1 && children[1]->getNodeKind() == NodeKind::InitializationList) {
        checkInitializationList(elementType, array, children[1]);
    }
    checkDeclaredName(array);
    array->setSymbol(declare(array->getStringValue()));
}

// Parameter(name): Type
void SemanticAnalyzer::checkParameterType(const Node* parameter) const {
    if (parameter->hasChildren() && parameter->getChildren()[0]->getStringValue() == "void") {
        reportVoidDeclaration("Parameter", parameter);
    }
}

// A void value has no slot, no load and no store.
void SemanticAnalyzer::reportVoidDeclaration(const std::string& what,
                                             const Node* declaring) const {
    Error::semantic(what + " '" + declaring->getStringValue() + "' cannot have type 'void'.",
                    declaring->where());
}

// size: IntLiteral | Identifier
// The frame is laid out at compile time, so a named size must be an int
// variable initialised with a positive literal.
void SemanticAnalyzer::checkArraySize(Node* size) {
    const std::string sizeType = inferExpressionType(size);
    if (sizeType != "int") {
        Error::semantic("Array size identifier must be of type 'int'.", size->where());
        return;
    }
    if (size->getNodeKind() != NodeKind::Identifier) {
        if (size->getIntValue() < 1) {
            Error::semantic("Array size must be a positive integer.", size->where());
        }
        return;
    }
    const Symbol* symbol = lookupDeclared(size->getStringValue(), size->getLine());
    if (symbol && symbol->getType() == "int" && symbol->getIntValue() < 1) {
        Error::semantic("Array size identifier must be a positive integer.", size->where());
    }
}

// InitializationList: expression (, expression)*
// Elements are stored one by one into slots of the element type, and only
// as many slots as the array has exist.
void SemanticAnalyzer::checkInitializationList(const std::string& elementType, Node* array,
                                               Node* list) {
    for (Node* element : list->getChildren()) {
        const std::string actual = inferExpressionType(element);
        if (!actual.empty() && !isAssignable(elementType, actual)) {
            reportTypeMismatch(elementType, actual, element->where());
        }
    }

    const Symbol* symbol = findInScope(array->getStringValue());
    const int size = symbol ? symbol->getArraySize() : 0;
    const int count = static_cast<int>(list->getChildren().size());
    if (size > 0 && count > size) {
        Error::semantic("Too many initializers for array '" + array->getStringValue() +
                            "': size " + std::to_string(size) + ", got " +
                            std::to_string(count) + ".",
                        list->where());
    }
}
