/*
 * Computes greatest common divisors by recursion and by loop, prints both for comparison, and
 * builds least common multiples and a coprime count on the loop form.
 */
#include "vorn_twin.h"

static long gcdRecursive(long a, long b) {
    /* When a < b the first step just swaps them, and gcd(0, 9) becomes gcd(9, 0) = 9. */
    return b == 0 ? a : gcdRecursive(b, a % b);
}

static long gcdLoop(long a, long b) {
    while (b != 0) {
        long r = a % b;
        a = b;
        b = r;
    }
    return a;
}

/* Dividing first is exact and keeps the intermediate value small. The arguments must not both be
   zero, or the divisor is zero. */
static long lcm(long a, long b) { return a / gcdLoop(a, b) * b; }

int main(void) {
    long lefts[6] = {12, 1071, 17, 0, 270, 1000000007};
    long rights[6] = {18, 462, 5, 9, 192, 123456789};
    for (int i = 0; i < 6; i++) {
        long a = lefts[i], b = rights[i];
        long g = gcdRecursive(a, b);
        printf("gcd(%ld, %ld) = %ld (loop: %ld)\n", a, b, g, gcdLoop(a, b));
        if (g != 0 && a != 0)
            printf("  lcm = %ld\n", lcm(a, b));
    }
    long all = 1;
    for (long n = 1; n <= 20; n++)
        all = lcm(all, n);
    printf("lcm(1..20) = %ld\n", all);
    long coprime = 0;
    for (long x = 1; x <= 30; x++)
        for (long y = 1; y <= 30; y++)
            if (gcdLoop(x, y) == 1)
                coprime++;
    printf("coprime pairs in 1..30: %ld\n", coprime);
    return 0;
}
