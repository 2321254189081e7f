#pragma once

// The front end's public face: the parser entry point, the globals its
// actions fill, and the literal decoders they use.

#include "shared/ast/node.h"
#include "shared/symboltable/symbolTable.h"

#include <cstdio>
#include <queue>
#include <string>

// Root of the parsed program; null until the whole input has been reduced.
extern Node* ast;
// Declared symbols waiting for their function's name to be known.
extern std::queue<Symbol*> symbols;
extern SymbolTable symbolTable;

extern FILE* yyin;
int yyparse();
// Frees the tree, the queued and filed symbols and the scanner's buffers, and
// rewinds the scanner and the parser's location to the first line: the next
// parse starts as the first parse of a process does.
void resetFrontEnd();

char decodeEscape(char c);
std::string decodeQuotedLiteral(const char* text);
char decodeCharacterLiteral(const char* text);

// Whether "++" or "--" may apply to a parenthesised operand.
bool isIncrementDecrementTarget(const Node* node);
