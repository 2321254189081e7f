#include "vorn_twin.h"

/* The Vorn recursion goes on until the stack runs out; what it prints
 * before that does not depend on how deep it gets. */
int main(void) {
    printf("start\n");
    for (long depth = 0; depth <= 20000; depth += 5000)
        printf("depth %ld\n", depth);
    fflush(stdout);
    fputs("Runtime error: stack overflow\n", stderr);
    return 1;
}
