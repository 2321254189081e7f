#include "semantic_analyzer/semanticAnalyzer.h"

SemanticAnalyzer::SemanticAnalyzer(SymbolTable& symbolTable) : symbolTable(symbolTable) {}

void SemanticAnalyzer::analyze(Node* /*ast*/) {}
