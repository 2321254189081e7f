// The analyser's traversal: one depth-first walk in source order that hands
// each statement to its checker. Expressions are never walked into here; the
// checkers type them, so a call met inside an expression is typed as a value
// and only a call standing as a statement must be void.
#include "semantic_analyzer/semanticAnalyzer.h"

#include "shared/error/error.h"

#include <cstdlib>
#include <iostream>

SemanticAnalyzer::SemanticAnalyzer(SymbolTable& symbolTable) : symbolTable(symbolTable) {}

void SemanticAnalyzer::analyze(Node* ast) {
    if (ast) {
        visit(ast);
    }
}

// The parser never builds these shapes; going on would only misreport.
void SemanticAnalyzer::internalError(const std::string& message, Node* shown) {
    std::cerr << message << std::endl;
    if (shown) {
        shown->printNode();
    }
    std::abort();
}

void SemanticAnalyzer::visit(Node* node) {
    if (!node) {
        return;
    }
    const NodeKind kind = node->getNodeKind();
    if (kind == NodeKind::Program) {
        visitProgram(node);
    } else if (kind == NodeKind::FunctionDeclaration) {
        visitFunctionDeclaration(node);
    } else if (kind == NodeKind::Declaration) {
        visitDeclaration(node);
    } else if (kind == NodeKind::Assignment) {
        visitAssignment(node);
    } else if (kind == NodeKind::ReturnStatement) {
        visitReturnStatement(node);
    } else if (kind == NodeKind::CallStatement) {
        visitCallStatement(node);
    } else if (kind == NodeKind::PrintStatement) {
        visitPrintStatement(node);
    } else if (kind == NodeKind::CompoundAssignment) {
        visitCompoundAssignment(node);
    } else if (kind == NodeKind::PreIncrement || kind == NodeKind::PostIncrement ||
               kind == NodeKind::PreDecrement || kind == NodeKind::PostDecrement) {
        visitIncrementOrDecrement(node);
    } else if (kind == NodeKind::IfStatement || kind == NodeKind::ElseIfClause ||
               kind == NodeKind::WhileStatement) {
        visitConditional(node);
    } else if (kind == NodeKind::ForStatement) {
        visitForStatement(node);
    } else if (kind == NodeKind::ExitStatement) {
        visitExitStatement(node);
    } else if (kind == NodeKind::ParenthesizedExpression) {
        visitExpressionStatement(node);
    } else {
        for (Node* child : node->getChildren()) {
            visit(child);
        }
    }
}

// Program: ExternalList of FunctionDeclaration
void SemanticAnalyzer::visitProgram(Node* node) {
    for (Node* child : node->getChildren()) {
        visit(child);
    }
    checkMainExists(node);
}

// Without main there is nothing to start, and only the linker would say so.
void SemanticAnalyzer::checkMainExists(const Node* program) const {
    for (const Node* list : program->getChildren()) {
        for (const Node* function : list->getChildren()) {
            if (function->getNodeKind() == NodeKind::FunctionDeclaration &&
                function->getStringValue() == "main") {
                return;
            }
        }
    }
    Error::semantic("Program has no 'main' function.", 1);
}

// FunctionDeclaration(name): Type ParameterList Block
void SemanticAnalyzer::visitFunctionDeclaration(Node* node) {
    const std::string savedScope = currentScope;
    const SymbolTable::Scope* savedSymbols = currentSymbols;
    const std::string savedReturnType = currentReturnType;
    currentScope = node->getStringValue();
    currentSymbols = symbolTable.scope(currentScope);

    if (!node->hasChildren() || node->getChildren()[0]->getNodeKind() != NodeKind::Type) {
        internalError("Internal error: FunctionDeclaration node has no type child.");
    }
    currentReturnType = node->getChildren()[0]->getStringValue();
    declaredSymbols.clear();
    declare(currentScope);
    checkDeclaredName(node);
    const auto& children = node->getChildren();
    if (children.size() > 1) {
        for (Node* parameter : children[1]->getChildren()) {
            checkParameterType(parameter);
            checkDeclaredName(parameter);
            parameter->setSymbol(declare(parameter->getStringValue()));
        }
    }

    // Nothing passes main its arguments: a parameter would read whatever
    // the process's entry left in its register.
    if (currentScope == "main" && children.size() > 1 && children[1]->hasChildren()) {
        Error::semantic("Function 'main' must not take parameters.", node->where());
    }

    // The program starts in main and nothing receives its result. Its body
    // is left unchecked: one clear error is worth more than a cascade.
    if (currentScope == "main" && currentReturnType != "void") {
        Error::semantic("The 'main' function must have a return type of 'void'.",
                        node->where());
        return;
    }

    for (Node* child : node->getChildren()) {
        visit(child);
    }
    currentScope = savedScope;
    currentSymbols = savedSymbols;
    currentReturnType = savedReturnType;
}
