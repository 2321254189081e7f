#pragma once

// The scanner's entry points beyond the input stream `yyin` (declared with
// the parser): the parser calls yylex, and a caller that scans more than one
// input restarts it on the next stream.

#include <cstdio>

int yylex();
void yyrestart(FILE* input);
extern "C" int yywrap();

extern int yylineno;
