// Expression typing: literals, names, array elements and calls. Every
// helper that succeeds stores its result as the node's semantic type; one
// that fails reports why and gives "", which its callers pass on silently.
//
// Operators are typed by a fold over the tree, not by recursion: operator
// chains nest without bound, and a long chain is a tree as deep as it is
// long. Everything else types what it holds itself: names and literals, or
// whole expressions (a call's arguments) that are folded in turn and nest
// only as deep as the parser lets them. Operands are typed left to right
// before their operator, so diagnostics come in source order.
#include "semantic_analyzer/semanticAnalyzer.h"

#include "shared/ast/treeWalk.h"
#include "shared/error/error.h"

namespace {

// The operands typed before an operator; an operator of the wrong arity
// gets none, and its own rule reports it.
std::span<Node* const> operandsOf(const Node* node) {
    const std::vector<Node*>& children = node->getChildren();
    const NodeKind kind = node->getNodeKind();
    if ((kind == NodeKind::UnaryOp && children.size() == 1) ||
        (kind == NodeKind::BinaryOp && children.size() == 2)) {
        return children;
    }
    return {};
}

} // namespace

std::string SemanticAnalyzer::inferExpressionType(Node* expression) {
    if (!expression) {
        return "";
    }
    return foldTree<std::string>(expression, operandsOf, [this](Node* node, OperandTypes operands) {
        return inferNodeType(node, operands);
    });
}

// The type of one node of an expression, given its operands' types if it is
// an operator.
std::string SemanticAnalyzer::inferNodeType(Node* node, OperandTypes operands) {
    const NodeKind kind = node->getNodeKind();
    if (isLiteralKind(kind)) {
        return inferLiteralType(node);
    }
    if (kind == NodeKind::ParenthesizedExpression) {
        return inferParenthesizedExpressionType(node);
    }
    if (kind == NodeKind::Identifier) {
        return inferIdentifierType(node);
    }
    if (kind == NodeKind::ArrayAccess) {
        return inferArrayAccessType(node);
    }
    if (kind == NodeKind::CallStatement) {
        return inferCallStatementType(node);
    }
    if (kind == NodeKind::UnaryOp) {
        return inferUnaryOpType(node, operands);
    }
    if (kind == NodeKind::BinaryOp) {
        return inferBinaryOpType(node, operands);
    }
    if (kind == NodeKind::CastExpression) {
        return inferCastExpressionType(node);
    }
    return "";
}

std::string SemanticAnalyzer::inferLiteralType(Node* literal) {
    const NodeKind kind = literal->getNodeKind();
    if (kind == NodeKind::IntLiteral) {
        return setExpressionType(literal, "int");
    }
    if (kind == NodeKind::DecimalLiteral) {
        return setExpressionType(literal, "double");
    }
    if (kind == NodeKind::CharacterLiteral) {
        return setExpressionType(literal, "character");
    }
    if (kind == NodeKind::StringLiteral) {
        return setExpressionType(literal, "string");
    }
    if (kind == NodeKind::BooleanLiteral) {
        return setExpressionType(literal, "boolean");
    }
    return "";
}

// ParenthesizedExpression: expression
std::string SemanticAnalyzer::inferParenthesizedExpressionType(Node* node) {
    if (!node->hasChildren()) {
        Error::semantic("Invalid empty parenthesized expression.", node->where());
        return "";
    }
    return setExpressionType(node, inferExpressionType(node->getChildren()[0]));
}

// Identifier(name) used as a value: only a scalar variable or parameter has
// one. Scopes are per function, so names of other functions are undeclared.
std::string SemanticAnalyzer::inferIdentifierType(Node* identifier) {
    const std::string& name = identifier->getStringValue();
    if (name.empty()) {
        internalError("Internal error: Identifier node has no name.");
    }
    const Symbol* symbol = lookupDeclared(name, identifier->getLine());
    if (!symbol) {
        Error::semantic("Undeclared identifier: '" + name + "'.", identifier->where());
        return "";
    }
    if (symbol->isFunctionSymbol()) {
        Error::semantic("Function name '" + name + "' used as a variable.",
                        identifier->where());
        return "";
    }
    if (symbol->isArraySymbol()) {
        Error::semantic("Array '" + name + "' used without an index.", identifier->where());
        return "";
    }
    identifier->setSymbol(symbol);
    return setExpressionType(identifier, symbol->getType());
}

// ArrayAccess: Identifier index
// An element has the array's element type; there is no array type.
std::string SemanticAnalyzer::inferArrayAccessType(Node* access) {
    if (!access->hasChildren() || access->getChildren()[0]->getNodeKind() != NodeKind::Identifier) {
        internalError("Internal error: Array access has no array identifier.");
    }
    const std::string& name = access->getChildren()[0]->getStringValue();
    const Symbol* symbol = lookupDeclared(name, access->getLine());
    access->getChildren()[0]->setSymbol(symbol);
    bool valid = true;
    if (!symbol) {
        Error::semantic("Undeclared array: '" + name + "'.", access->where());
        valid = false;
    } else if (!symbol->isArraySymbol()) {
        Error::semantic("Identifier '" + name + "' is not an array.", access->where());
        valid = false;
    }
    const bool indexValid = checkArrayIndex(access, valid ? symbol : nullptr);
    if (!valid || !indexValid) {
        return "";
    }
    return setExpressionType(access, symbol->getType());
}

// The index of an ArrayAccess must be an int. Generated code addresses the
// element without looking at the length, so a literal index is checked
// against the size here whenever the size is known. Without an array
// (its own error already reported) only the index's type is checked.
bool SemanticAnalyzer::checkArrayIndex(Node* access, const Symbol* array) {
    if (access->getChildren().size() < 2) {
        return true;
    }
    Node* index = access->getChildren()[1];
    const std::string type = inferExpressionType(index);
    if (type.empty()) {
        return false;
    }
    if (type != "int") {
        Error::semantic("Array index must be of type 'int'.", index->where());
        return false;
    }
    const int size = array ? array->getArraySize() : 0;
    const bool literal = index->getNodeKind() == NodeKind::IntLiteral;
    if (literal && size > 0 && (index->getIntValue() < 0 || index->getIntValue() >= size)) {
        Error::semantic("Array index " + std::to_string(index->getIntValue()) +
                            " out of bounds for array '" + array->getName() + "' of size " +
                            std::to_string(size) + ".",
                        index->where());
        return false;
    }
    return true;
}

// CallStatement: Identifier ArgumentList
// A function's own symbol heads the scope named after it, so any function
// can be called from any other, whatever their order in the file.
std::string SemanticAnalyzer::inferCallStatementType(Node* call) {
    const auto& children = call->getChildren();
    if (children.empty() || children[0]->getNodeKind() != NodeKind::Identifier) {
        internalError("Internal error: Function call has no function name.");
    }
    const std::string& name = children[0]->getStringValue();
    if (name == "main") {
        Error::semantic("The 'main' function cannot be called.", call->where());
        return "";
    }
    const Symbol* function = symbolTable.lookup(name, name, call->getLine());
    if (!function) {
        Error::semantic("Undeclared function: '" + name + "'.", call->where());
        return "";
    }

    const std::vector<Node*> noArguments;
    const auto& arguments = children.size() > 1 ? children[1]->getChildren() : noArguments;
    for (Node* argument : arguments) {
        inferExpressionType(argument);
    }

    const std::vector<Symbol*>& parameters = function->getParameters();
    if (parameters.size() != arguments.size()) {
        Error::semantic("Argument count mismatch in function call to '" + name + "'." +
                            " Expected " + std::to_string(parameters.size()) +
                            " arguments, but got " + std::to_string(arguments.size()) + ".",
                        call->where());
        return "";
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& expected = parameters[i]->getType();
        const std::string& actual = arguments[i]->getSemanticType();
        if (expected != actual) {
            Error::semantic("Argument type mismatch in function call to '" + name + "'." +
                                " Expected type: '" + expected + "', but got type: '" +
                                actual + "'.",
                            call->where());
            return "";
        }
    }
    return setExpressionType(call, function->getType());
}

std::string SemanticAnalyzer::setExpressionType(Node* expression,
                                                const std::string& type) const {
    if (expression && !type.empty()) {
        expression->setSemanticType(type);
    }
    return type;
}

// No implicit conversions: a change of type is always written as a cast.
bool SemanticAnalyzer::isAssignable(const std::string& expected,
                                    const std::string& actual) const {
    return expected == actual;
}

void SemanticAnalyzer::reportTypeMismatch(const std::string& expected,
                                          const std::string& actual,
                                          const SourceRange& where) const {
    Error::semantic("Cannot assign value of type '" + actual + "' to type '" + expected + "'.",
                    where);
}

bool SemanticAnalyzer::isLiteralKind(NodeKind kind) const {
    return kind == NodeKind::IntLiteral || kind == NodeKind::DecimalLiteral ||
           kind == NodeKind::CharacterLiteral || kind == NodeKind::StringLiteral ||
           kind == NodeKind::BooleanLiteral;
}

// A variable or array of the current function, once its declaration has
// been passed; the function itself and its parameters are declared from the
// start of the body.
const Symbol* SemanticAnalyzer::lookupDeclared(const std::string& name, int /*line*/) const {
    const Symbol* symbol = findInScope(name);
    if (symbol && !declaredSymbols.count(symbol)) {
        return nullptr;
    }
    return symbol;
}

// The current function's first symbol of the name, declared yet or not.
const Symbol* SemanticAnalyzer::findInScope(const std::string& name) const {
    return currentSymbols ? currentSymbols->find(name) : nullptr;
}

// A name is declared by its first symbol, which it gives; a name the scope
// does not hold is never found, declared or not.
const Symbol* SemanticAnalyzer::declare(const std::string& name) {
    const Symbol* symbol = findInScope(name);
    if (symbol) {
        declaredSymbols.insert(symbol);
    }
    return symbol;
}
