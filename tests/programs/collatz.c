/*
 * Follows Collatz sequences down to 1, first tracing 27 with its peak, then searching for the
 * longest one below 100000.
 */
#include "vorn_twin.h"

/* n must be at least 1: zero halves to zero forever. */
static long steps(long n) {
    long count = 0;
    while (n != 1) {
        n = n % 2 == 0 ? n / 2 : 3 * n + 1;
        count++;
    }
    return count;
}

int main(void) {
    long n = 27, highest = 27, length = 0;
    while (n != 1) {
        n = n % 2 == 0 ? n / 2 : 3 * n + 1;
        if (n > highest)
            highest = n;
        length++;
    }
    printf("27 reaches 1 after %ld steps, peaking at %ld\n", length, highest);
    for (long start = 1; start <= 20; start++)
        printf("%ld%s", steps(start), start < 20 ? "," : "\n");
    long best = 1, bestSteps = 0;
    for (long candidate = 1; candidate < 100000; candidate++) {
        long s = steps(candidate);
        /* The strict comparison keeps the smallest start when several tie for the longest. */
        if (s > bestSteps) {
            best = candidate;
            bestSteps = s;
        }
    }
    printf("longest below 100000: %ld with %ld steps\n", best, bestSteps);
    return 0;
}
