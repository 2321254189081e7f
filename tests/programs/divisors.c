/*
 * Finds proper divisor sums by trial division and uses them to list perfect numbers and amicable
 * pairs and to count abundant and deficient numbers.
 */
#include "vorn_twin.h"

static long divisorSum(long n) {
    if (n < 2)
        return 0;
    long total = 1;
    for (long d = 2; d * d <= n; d++)
        if (n % d == 0) {
            total += d;
            /* A square's root is its own partner: for n = 36, d = 6 must add 6 only once. */
            if (n / d != d)
                total += n / d;
        }
    return total;
}

int main(void) {
    printf("perfect:");
    for (long n = 2; n < 10000; n++)
        if (divisorSum(n) == n)
            printf(" %ld", n);
    printf("\n");
    for (long a = 2; a < 3000; a++) {
        long b = divisorSum(a);
        /* Requiring b > a prints each pair once and keeps out perfect numbers, where b equals a. */
        if (b > a && divisorSum(b) == a)
            printf("amicable: %ld and %ld\n", a, b);
    }
    long abundant = 0, deficient = 0;
    for (long m = 1; m < 1000; m++) {
        long s = divisorSum(m);
        if (s > m)
            abundant++;
        else if (s < m)
            deficient++;
    }
    printf("below 1000: %ld abundant, %ld deficient\n", abundant, deficient);
    return 0;
}
