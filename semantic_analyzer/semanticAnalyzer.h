#pragma once

#include "shared/ast/node.h"
#include "shared/symboltable/symbolTable.h"

#include <span>
#include <string>
#include <unordered_set>

// Checks the rules the grammar cannot express, types every expression and
// rewrites casts and print arguments into conversion nodes, in place.
//
// Types are plain strings ("int", "double", "boolean", "character",
// "string", "void"); the empty string means the expression could not be
// typed and its error has already been reported, so callers add nothing.
class SemanticAnalyzer {
public:
    explicit SemanticAnalyzer(SymbolTable& symbolTable);

    void analyze(Node* ast);

private:
    // Traversal (semanticAnalyzer.cpp).
    void visit(Node* node);
    void visitProgram(Node* node);
    void visitFunctionDeclaration(Node* node);
    void checkMainExists(const Node* program) const;
    [[noreturn]] static void internalError(const std::string& message, Node* shown = nullptr);

    // Names the program may not declare (reservedNames.cpp).
    void checkDeclaredName(const Node* declaring) const;

    // Declarations (declarations.cpp).
    void visitDeclaration(Node* node);
    void visitDeclarator(const std::string& declaredType, Node* declarator);
    void visitArrayDeclarator(const std::string& elementType, Node* array);
    void checkArraySize(Node* size);
    void checkInitializationList(const std::string& elementType, Node* array, Node* list);
    void checkParameterType(const Node* parameter) const;
    void reportVoidDeclaration(const std::string& what, const Node* declaring) const;

    // Statements (statements.cpp).
    void visitAssignment(Node* node);
    bool checkAssignmentTarget(Node* target, const Symbol* symbol);
    void visitCompoundAssignment(Node* node);
    void visitIncrementOrDecrement(Node* node);
    void visitReturnStatement(Node* node);
    void visitCallStatement(Node* node);
    void visitPrintStatement(Node* node);
    void visitExitStatement(Node* node);
    void visitExpressionStatement(Node* node);

    // Conditions and loops (controlFlow.cpp).
    void visitConditional(Node* node);
    void visitForStatement(Node* node);
    void visitForClause(Node* clause);
    void checkCondition(Node* condition);

    // Expression typing (expressions.cpp).
    using OperandTypes = std::span<const std::string>;
    std::string inferExpressionType(Node* expression);
    std::string inferNodeType(Node* node, OperandTypes operands);
    std::string inferLiteralType(Node* literal);
    std::string inferParenthesizedExpressionType(Node* node);
    std::string inferIdentifierType(Node* identifier);
    std::string inferArrayAccessType(Node* access);
    bool checkArrayIndex(Node* access, const Symbol* array);
    std::string inferCallStatementType(Node* call);
    std::string setExpressionType(Node* expression, const std::string& type) const;
    bool isAssignable(const std::string& expected, const std::string& actual) const;
    void reportTypeMismatch(const std::string& expected, const std::string& actual,
                            const SourceRange& where) const;
    bool isLiteralKind(NodeKind kind) const;
    const Symbol* lookupDeclared(const std::string& name, int line) const;
    const Symbol* findInScope(const std::string& name) const;
    const Symbol* declare(const std::string& name);

    // Operators (operators.cpp).
    std::string inferUnaryOpType(Node* node, OperandTypes operands);
    std::string inferBinaryOpType(Node* node, OperandTypes operands);
    void reportInapplicableOperator(const std::string& op, const std::string& type,
                                    const SourceRange& where) const;

    // Casts and conversions (conversions.cpp).
    std::string inferCastExpressionType(Node* cast);
    bool isCastable(const std::string& targetType, const std::string& sourceType) const;
    static std::string conversionName(const std::string& targetType,
                                      const std::string& sourceType);

    SymbolTable& symbolTable;
    std::string currentScope;
    // The current function's symbols, found once for its whole body.
    const SymbolTable::Scope* currentSymbols = nullptr;
    std::string currentReturnType;
    // Symbols of the current function declared so far in source order: the
    // function, its parameters and the locals already passed. A local used
    // before its declaration would read a slot nothing has written.
    std::unordered_set<const Symbol*> declaredSymbols;
};
