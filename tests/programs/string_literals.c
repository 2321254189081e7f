/*
 * Prints fixed strings that resemble IR instructions, comments and escapes.
 */
#include "vorn_twin.h"

int main(void) {
    printf("x - y | a = b | if x goto B2 | call print, 1\n");
    printf("arg x | _t0 = 1 / 0 | return _t1 | param int n\n");
    printf("#{ not a comment }# # not a comment either\n");
    printf("\"'\\ \"quoted\" tab[\t] newline-free\n");
    printf("a + b built from pieces equals the literal: false\n");
    /* The embedded NUL ends the string for %s, so this prints [before]. */
    printf("[%s]\n", "before\0after");
    printf("code of '\\0': 0\n");
    return 0;
}
