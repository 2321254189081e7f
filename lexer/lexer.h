#pragma once

// The scanner's entry points beyond the input stream `yyin` (declared with
// the parser): the parser calls yylex, and a caller that scans more than one
// input restarts it on the next stream, or destroys it, which frees its
// buffers and starts the next scan afresh on whatever `yyin` is then.

#include <cstdio>

int yylex();
void yyrestart(FILE* input);
int yylex_destroy();
extern "C" int yywrap();

extern int yylineno;
