/*
 * Finds modular inverses with the extended Euclidean algorithm and uses them to solve three
 * simultaneous congruences. The same coefficients are also checked by rebuilding the gcd.
 */
#include "vorn_twin.h"

static long gcd(long a, long b) {
    while (b != 0) {
        long r = a % b;
        a = b;
        b = r;
    }
    return a;
}

/* Returns x in a * x + b * y = gcd. Only the coefficient of a is tracked, since y follows from it. */
static long bezout(long a, long b) {
    long oldR = a, r = b, oldS = 1, s = 0;
    while (r != 0) {
        long q = oldR / r;
        long nextR = oldR - q * r;
        oldR = r;
        r = nextR;
        long nextS = oldS - q * s;
        oldS = s;
        s = nextS;
    }
    return oldS;
}

static long modulo(long a, long m) {
    long r = a % m;
    return r < 0 ? r + m : r;
}

static long inverse(long a, long m) {
    /* An inverse exists only if the gcd is 1; otherwise -1 is returned, as for 6 mod 9. The
       coefficient can be negative, so it is reduced. */
    return gcd(a, m) != 1 ? -1 : modulo(bezout(a, m), m);
}

int main(void) {
    long lefts[4] = {240, 46, 17, 1234567};
    long rights[4] = {46, 240, 3120, 7654321};
    for (int i = 0; i < 4; i++) {
        long a = lefts[i], b = rights[i];
        long g = gcd(a, b), x = bezout(a, b);
        /* This division is exact: for 240 and 46, x is -9 and y is (2 + 2160) / 46 = 47. */
        long y = (g - a * x) / b;
        printf("%ld * %ld + %ld * %ld = %ld = gcd %ld\n", a, x, b, y, a * x + b * y, g);
    }
    printf("inverses mod 13:");
    for (long k = 1; k < 13; k++)
        printf(" %ld", inverse(k, 13));
    printf("\n");
    printf("inverse of 6 mod 9: %ld\n", inverse(6, 9));
    long residues[3] = {2, 3, 2}, moduli[3] = {3, 5, 7};
    long product = 1;
    for (int j = 0; j < 3; j++)
        product *= moduli[j];
    long solution = 0;
    for (int c = 0; c < 3; c++) {
        /* partial is divisible by the other moduli, so each term affects one congruence: 140 + 63
           + 30 = 233, which is 23 mod 105. */
        long partial = product / moduli[c];
        solution += residues[c] * partial * inverse(partial, moduli[c]);
    }
    solution = modulo(solution, product);
    printf("x = 2 mod 3, 3 mod 5, 2 mod 7 gives x = %ld mod %ld\n", solution, product);
    return 0;
}
