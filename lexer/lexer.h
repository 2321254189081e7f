#pragma once

// The scanner's entry points beyond the input stream `yyin` (declared with
// the parser): the parser calls yylex, and a caller that scans more than one
// input restarts it on the next stream.

#include <cstdio>

int yylex();
void yyrestart(FILE* input);
// Forgets everything about the last input, also what a scan that stopped
// before its end had learnt (the unclosed comments and quotes it met).
int yylex_destroy();
extern "C" int yywrap();

extern int yylineno;
