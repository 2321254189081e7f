/*
 * Raises numbers to powers under a modulus by repeated squaring, checks this against plain
 * repeated multiplication, and uses it for a Fermat primality test.
 */
#include "vorn_twin.h"

static long modulo(long a, long m) {
    /* The remainder takes the sign of a in C: -5 % 7 is -5, which becomes 2. m must be positive. */
    long r = a % m;
    return r < 0 ? r + m : r;
}

static long powerMod(long base, long exponent, long m) {
    long result = 1, square = modulo(base, m);
    /* Each pass uses up one binary digit of the exponent. 2^10 mod 1000 multiplies 4 by 256 and
       gives 24. */
    while (exponent > 0) {
        if (exponent % 2 == 1)
            result = modulo(result * square, m);
        /* Reducing each time keeps factors below m, so for 1000000007 the products stay near 10^18
           and fit. */
        square = modulo(square * square, m);
        exponent /= 2;
    }
    return result;
}

static long slowPowerMod(long base, long exponent, long m) {
    long result = 1;
    for (long i = 0; i < exponent; i++)
        result = modulo(result * base, m);
    return result;
}

int main(void) {
    printf("2^10 mod 1000 = %ld\n", powerMod(2, 10, 1000));
    printf("3^200 mod 1000000007 = %ld\n", powerMod(3, 200, 1000000007));
    printf("7^123456 mod 1000003 = %ld\n", powerMod(7, 123456, 1000003));
    printf("(-5)^3 mod 7 = %ld\n", powerMod(-5, 3, 7));
    long agree = 0;
    for (long e = 0; e < 50; e++)
        if (powerMod(12345, e, 9973) == slowPowerMod(12345, e, 9973))
            agree++;
    printf("fast and slow agree for %ld of 50 exponents\n", agree);
    printf("odd probable primes below 60:");
    /* A prime that does not divide the base passes this test, but some composites can too, hence
       probable. */
    for (long n = 3; n < 60; n += 2)
        if (powerMod(2, n - 1, n) == 1 && powerMod(3, n - 1, n) == 1)
            printf(" %ld", n);
    printf("\n");
    return 0;
}
