#pragma once

#include "shared/ast/node.h"
#include "shared/symboltable/symbolTable.h"

#include <string>

// Checks the rules the grammar cannot express, types every expression and
// rewrites casts and print arguments into conversion nodes, in place.
class SemanticAnalyzer {
public:
    explicit SemanticAnalyzer(SymbolTable& symbolTable);

    void analyze(Node* ast);

private:
    SymbolTable& symbolTable;
    std::string currentScope;
    std::string currentReturnType;
};
