/* Recursive Fibonacci: the cost of a call. */
#include <stdio.h>

static long fib(long n) {
    if (n < 2)
        return n;
    return fib(n - 1) + fib(n - 2);
}

/* fib(35) ten times, to run long enough to time. */
int main(void) {
    long total = 0;
    for (long round = 0; round < 10; round++)
        total += fib(35);
    printf("%ld\n", total);
    return 0;
}
