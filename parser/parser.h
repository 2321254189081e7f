#pragma once

// The front end's public face: the parser entry point, the globals its
// actions fill, and the literal decoders they use.

#include "shared/ast/node.h"
#include "shared/symboltable/symbolTable.h"

#include <cstdio>
#include <queue>
#include <string>

extern Node* ast;
extern std::queue<Symbol*> symbols;
extern SymbolTable symbolTable;

extern FILE* yyin;
int yyparse();

char decodeEscape(char c);
std::string decodeQuotedLiteral(const char* text);
char decodeCharacterLiteral(const char* text);
