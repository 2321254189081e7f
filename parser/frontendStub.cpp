// Placeholder front end until the scanner and grammar are generated.
#include "parser/parser.h"

Node* ast = nullptr;
std::queue<Symbol*> symbols;
SymbolTable symbolTable;
FILE* yyin = nullptr;

int yyparse() {
    ast = new Node("Program", new Node("ExternalList", 0, 1), 1);
    return 0;
}

char decodeEscape(char c) { return c; }
std::string decodeQuotedLiteral(const char* text) { return text ? text : ""; }
char decodeCharacterLiteral(const char* text) { return text && *text ? *text : '\0'; }
