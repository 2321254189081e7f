/*
 * Runs three separate Fibonacci loops: large terms, the period of the last digit, and a sum of
 * even terms.
 */
#include "vorn_twin.h"

int main(void) {
    int64_t previous = 0, current = 1;
    for (long n = 2; n <= 100; n++) {
        /* F(93) no longer fits in int64_t, so the sum goes through twin_add instead of a plain
           signed addition. */
        int64_t next = twin_add(previous, current);
        previous = current;
        current = next;
        if (n >= 88)
            printf("F(%ld) = %ld\n", n, current);
    }
    long a = 0, b = 1, period = 0;
    /* The start pair 0, 1 is also the stop condition, so the test has to follow the first step. */
    do {
        long c = (a + b) % 10;
        a = b;
        b = c;
        period++;
    } while (!(a == 0 && b == 1));
    printf("Pisano period modulo 10: %ld\n", period);
    long even = 0, x = 1, y = 2;
    while (y < 4000000) {
        if (y % 2 == 0)
            even += y;
        long z = x + y;
        x = y;
        y = z;
    }
    printf("sum of even Fibonacci numbers below four million: %ld\n", even);
    return 0;
}
