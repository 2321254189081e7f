/*
 * Computes integer square roots by bisection and by Newton's method, then counts Pythagorean
 * triples with the Newton form.
 */
#include "vorn_twin.h"

static long bisectRoot(long n) {
    /* The cap is the largest integer whose square fits in a signed 64-bit value, so middle *
       middle cannot overflow. */
    long cap = 3037000499L, low = 0, high = n > cap ? cap : n;
    while (low < high) {
        /* Rounding up matters: with low 3 and high 4, rounding down would pick 3 again and never
           finish. */
        long middle = low + (high - low + 1) / 2;
        if (middle * middle <= n)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

static long newtonRoot(long n) {
    if (n < 2)
        return n;
    long x = n, y = (x + 1) / 2;
    /* The estimates fall until they stop improving: 15 goes 15, 8, 4, 3, and the next value 4 ends
       the loop. */
    while (y < x) {
        x = y;
        y = (x + n / x) / 2;
    }
    return x;
}

int main(void) {
    long numbers[7] = {0, 1, 15, 16, 1000000, 2147483647, 2147483647L * 4000000};
    for (int i = 0; i < 7; i++) {
        long n = numbers[i], r = bisectRoot(n);
        printf("isqrt(%ld) = %ld, newton %ld, exact: %d\n", n, r, newtonRoot(n), r * r == n);
    }
    long triples = 0;
    for (long a = 1; a <= 50; a++)
        for (long b = a; b <= 50; b++) {
            long sum = a * a + b * b, c = newtonRoot(sum);
            if (c <= 50 && c * c == sum && ++triples <= 6)
                printf("%ld^2 + %ld^2 = %ld^2\n", a, b, c);
        }
    printf("%ld triples with c <= 50\n", triples);
    return 0;
}
