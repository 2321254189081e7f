/* The sieve of Eratosthenes, run again and again: array stores and loops. */
#include <stdio.h>

static long primesBelow(long unused) {
    (void)unused;
    enum { LIMIT = 200000 };
    long composite[LIMIT];
    for (long i = 0; i < LIMIT; i++)
        composite[i] = 0;
    long count = 0;
    for (long p = 2; p < LIMIT; p++) {
        if (!composite[p]) {
            count++;
            /* Smaller multiples have a smaller prime factor and are marked already: for p = 7, 42
               fell to 2, so marking starts at 49. From p = 448 on, the square is past LIMIT and
               nothing is marked. */
            for (long multiple = p * p; multiple < LIMIT; multiple += p)
                composite[multiple] = 1;
        }
    }
    return count;
}

int main(void) {
    long total = 0;
    for (long round = 0; round < 500; round++)
        total += primesBelow(round);
    printf("%ld\n", total);
    return 0;
}
