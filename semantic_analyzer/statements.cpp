// Statement checks: assignments and their targets, increments, returns,
// calls used as statements, print with its string-conversion rewrite, exit,
// and parenthesized expressions standing as statements.
#include "semantic_analyzer/semanticAnalyzer.h"

#include "shared/error/error.h"

namespace {

// Numbers add and subtract in place and strings only concatenate; a boolean
// would be left holding 2 where a flag must be 0 or 1.
bool compoundAssignmentApplies(const std::string& op, const std::string& type) {
    if (type == "int" || type == "double" || type == "character") {
        return true;
    }
    return op == "+=" && type == "string";
}

// ++ and -- add or subtract one, so they step numbers only.
bool stepApplies(const std::string& type) {
    return type == "int" || type == "double" || type == "character";
}

bool isPrintable(const std::string& type) {
    return type == "string" || type == "int" || type == "double" || type == "boolean" ||
           type == "character";
}

} // namespace

// Assignment: (Identifier | ArrayAccess) expression
void SemanticAnalyzer::visitAssignment(Node* node) {
    const auto& children = node->getChildren();
    if (children.size() < 2) {
        Error::semantic("Malformed assignment.", node->where());
        return;
    }
    Node* target = children[0];
    std::string name;
    if (target->getNodeKind() == NodeKind::Identifier) {
        name = target->getStringValue();
    } else if (target->getNodeKind() == NodeKind::ArrayAccess && target->hasChildren() &&
               target->getChildren()[0]->getNodeKind() == NodeKind::Identifier) {
        name = target->getChildren()[0]->getStringValue();
    }

    const Symbol* symbol =
        name.empty() ? nullptr : lookupDeclared(name, node->getLine());
    if (!symbol) {
        Error::semantic("Undeclared identifier: '" + name + "'.", node->where());
        return;
    }
    (target->getNodeKind() == NodeKind::Identifier ? target : target->getChildren()[0])
        ->setSymbol(symbol);
    if (!checkAssignmentTarget(target, symbol)) {
        return;
    }
    const std::string& expected = symbol->getType();
    const std::string actual = inferExpressionType(children[1]);
    if (!actual.empty() && !isAssignable(expected, actual)) {
        reportTypeMismatch(expected, actual, node->where());
    }
}

// A plain name must be a scalar variable and an element must belong to an
// array: anything else has no slot of the declared type to store into.
bool SemanticAnalyzer::checkAssignmentTarget(Node* target, const Symbol* symbol) {
    const std::string name = symbol->getName();
    if (target->getNodeKind() == NodeKind::Identifier) {
        if (symbol->isFunctionSymbol()) {
            Error::semantic("Function name '" + name + "' used as a variable.",
                            target->where());
            return false;
        }
        if (symbol->isArraySymbol()) {
            Error::semantic("Array '" + name + "' used without an index.", target->where());
            return false;
        }
        return true;
    }
    const bool isArray = symbol->isArraySymbol();
    if (!isArray) {
        Error::semantic("Identifier '" + name + "' is not an array.", target->where());
    }
    const bool indexValid = checkArrayIndex(target, isArray ? symbol : nullptr);
    return isArray && indexValid;
}

// CompoundAssignment("+=" | "-="): target expression
void SemanticAnalyzer::visitCompoundAssignment(Node* node) {
    const auto& children = node->getChildren();
    if (children.size() < 2) {
        Error::semantic("Malformed assignment.", node->where());
        return;
    }
    const std::string& op = node->getStringValue();
    const std::string expected = inferExpressionType(children[0]);
    const std::string actual = inferExpressionType(children[1]);
    if (expected.empty()) {
        return;
    }
    if (!compoundAssignmentApplies(op, expected)) {
        reportInapplicableOperator(op, expected, node->where());
        return;
    }
    if (!actual.empty() && !isAssignable(expected, actual)) {
        reportTypeMismatch(expected, actual, node->where());
    }
}

// PreIncrement | PostIncrement | PreDecrement | PostDecrement: target
void SemanticAnalyzer::visitIncrementOrDecrement(Node* node) {
    for (Node* operand : node->getChildren()) {
        const std::string type = inferExpressionType(operand);
        if (!type.empty() && !stepApplies(type)) {
            reportInapplicableOperator(node->getStringValue(), type, node->where());
        }
    }
}

// ReturnStatement: [expression]
void SemanticAnalyzer::visitReturnStatement(Node* node) {
    const bool hasValue = node->hasChildren();
    if (currentReturnType == "void") {
        if (hasValue) {
            Error::semantic("Void function should not return a value in function '" +
                                currentScope + "'.",
                            node->where());
        }
        return;
    }
    if (!hasValue) {
        Error::semantic("Non-void function must return a value in function '" + currentScope +
                            "'.",
                        node->where());
        return;
    }
    const std::string actual = inferExpressionType(node->getChildren()[0]);
    if (!actual.empty() && !isAssignable(currentReturnType, actual)) {
        Error::semantic("Return type mismatch. Expected '" + currentReturnType +
                            "', but got '" + actual + "'.",
                        node->where());
    }
}

// CallStatement standing as a statement: its result would be dropped.
void SemanticAnalyzer::visitCallStatement(Node* node) {
    if (inferCallStatementType(node) != "void") {
        Error::semantic("Function call used as a statement must have void return type.",
                        node->where());
    }
}

// PrintStatement: ArgumentList
// The lowering only concatenates strings, so every other printable argument
// is wrapped in its conversion to string here.
void SemanticAnalyzer::visitPrintStatement(Node* node) {
    const auto& children = node->getChildren();
    if (children.size() != 1 || children[0]->getNodeKind() != NodeKind::ArgumentList) {
        Error::semantic("Malformed print statement.", node->where());
        return;
    }
    Node* arguments = children[0];
    if (!arguments->hasChildren()) {
        Error::semantic("Print statement must have at least one argument.", node->where());
        return;
    }
    for (std::size_t i = 0; i < arguments->getChildren().size(); ++i) {
        Node* argument = arguments->getChildren()[i];
        const std::string type = inferExpressionType(argument);
        if (type.empty()) {
            return;
        }
        if (!isPrintable(type)) {
            Error::semantic("Print argument has unsupported type '" + type + "'.",
                            argument->where());
            return;
        }
        if (type == "string") {
            continue;
        }
        Node* conversion = new Node(conversionName("string", type), argument, argument->getLine());
        conversion->setSemanticType("string");
        conversion->setRange(argument->getRange());
        arguments->replaceChild(i, conversion);
    }
}

// ExitStatement: ArgumentList with at most one argument, the exit status.
void SemanticAnalyzer::visitExitStatement(Node* node) {
    for (Node* arguments : node->getChildren()) {
        for (Node* argument : arguments->getChildren()) {
            const std::string type = inferExpressionType(argument);
            if (!type.empty() && type != "int") {
                Error::semantic("Exit argument must be of type 'int'.", argument->where());
            }
        }
    }
}

// ParenthesizedExpression standing as a statement: checked like any value.
void SemanticAnalyzer::visitExpressionStatement(Node* node) {
    inferExpressionType(node);
}
