/*
 * Passes small integers through a helper and some assignments, ending with arg 11 and a sum of 23.
 */
#include "vorn_twin.h"

static long twice(long param) { return param * 2; }

int main(void) {
    long arg = 3, go = twice(arg), b1 = go + 1, t0 = 5, t1 = t0 * 2 + 1;
    arg = arg + 1;
    arg += b1;
    printf("arg %ld, goto %ld, B1 %ld, converted converted!\n", arg, go, b1);
    printf("t0 %ld, t1 %ld, sum %ld\n", t0, t1, t0 + t1 + b1);
    return 0;
}
