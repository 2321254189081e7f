/*
 * Sieves the primes up to 1000, then counts the ways to write even numbers as a sum of two primes.
 */
#include "vorn_twin.h"

int main(void) {
    enum { LIMIT = 1001 };
    long prime[LIMIT];
    for (int i = 0; i < LIMIT; i++)
        prime[i] = 1;
    prime[0] = prime[1] = 0;
    /* Smaller multiples of p already have a smaller prime factor, so crossing out can start at p *
       p. */
    for (long p = 2; p * p < LIMIT; p++)
        if (prime[p])
            for (long m = p * p; m < LIMIT; m += p)
                prime[m] = 0;
    for (long n = 4; n <= 100; n += 8) {
        long ways = 0, first = 0;
        /* Stopping at n / 2 counts each unordered pair once: 20 is 3 + 17 and 7 + 13, two ways. */
        for (long a = 2; a <= n / 2; a++)
            if (prime[a] && prime[n - a]) {
                ways++;
                if (!first)
                    first = a;
            }
        printf("%ld = %ld + %ld (%ld ways)\n", n, first, n - first, ways);
    }
    long mostWays = 0, mostAt = 0;
    for (long e = 4; e < LIMIT; e += 2) {
        long count = 0;
        for (long s = 2; s <= e / 2; s++)
            count += prime[s] * prime[e - s];
        /* The strict comparison keeps the smallest number when several tie. */
        if (count > mostWays) {
            mostWays = count;
            mostAt = e;
        }
    }
    printf("most partitions below %d: %ld with %ld\n", LIMIT, mostAt, mostWays);
    return 0;
}
