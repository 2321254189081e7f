/*
 * Finds the primes up to 200 by trial division, prints them ten to a line and gathers the pairs
 * that differ by two.
 */
#include "vorn_twin.h"

static long isPrime(long n) {
    if (n < 2)
        return 0;
    for (long d = 2; d * d <= n; d++)
        if (n % d == 0)
            return 0;
    return 1;
}

int main(void) {
    char *line = "";
    /* With previous at -10 the first prime, 2, is 12 away and cannot complete a pair. */
    long count = 0, sum = 0, previous = -10;
    char *twins = "";
    for (long n = 1; n <= 200; n++) {
        if (!isPrime(n))
            continue;
        count++;
        sum += n;
        line = twin_join(3, line, twin_int(n), " ");
        if (n - previous == 2)
            twins = twin_join(6, twins, "(", twin_int(previous), ",", twin_int(n), ")");
        previous = n;
        if (count % 10 == 0) {
            twin_print(line);
            line = "";
        }
    }
    /* There are 46 primes, so six are still waiting here. */
    twin_print(line);
    printf("count %ld, sum %ld\n", count, sum);
    printf("twin pairs: %s\n", twins);
    return 0;
}
