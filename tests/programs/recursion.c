/*
 * Prints the results of small recursive functions that call themselves once, twice or through each
 * other, or feed one recursive result into another call.
 */
#include "vorn_twin.h"

/* Squares the result for half the exponent, so 13 goes through 6, 3, 1 and 0, with one more factor
   of base at the odd steps. */
static long power(long base, long exponent) {
    if (exponent == 0)
        return 1;
    long half = power(base, exponent / 2);
    return exponent % 2 == 0 ? half * half : half * half * base;
}

static long digitSum(long n) { return n < 10 ? n : n % 10 + digitSum(n / 10); }
static long digitalRoot(long n) { return n < 10 ? n : digitalRoot(digitSum(n)); }

/* Declared ahead because isEven and isOdd call each other; n must not be negative, or the
   countdown misses 0. */
static long isOdd(long n);
static long isEven(long n) { return n == 0 ? 1 : isOdd(n - 1); }
static long isOdd(long n) { return n == 0 ? 0 : isEven(n - 1); }

/* Needs 0 <= k <= n, since other values of k miss the base cases. */
static long binomial(long n, long k) {
    return k == 0 || k == n ? 1 : binomial(n - 1, k - 1) + binomial(n - 1, k);
}

/* For n = 100 the inner call gets 111 and gives 101, and the outer one then gives 91. */
static long mccarthy(long n) { return n > 100 ? n - 10 : mccarthy(mccarthy(n + 11)); }

static long tak(long x, long y, long z) {
    return y < x ? tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y)) : z;
}

int main(void) {
    printf("3^13 = %ld, 2^62 = %ld, 7^0 = %ld\n", power(3, 13), power(2, 62), power(7, 0));
    printf("digit sum of 987654321: %ld, digital root %ld\n", digitSum(987654321),
           digitalRoot(987654321));
    printf("isEven(10) %s, isOdd(7) %s, isEven(1001) %s\n", twin_bool(isEven(10)),
           twin_bool(isOdd(7)), twin_bool(isEven(1001)));
    printf("C(20, 10) = %ld, C(16, 3) = %ld\n", binomial(20, 10), binomial(16, 3));
    printf("McCarthy 91 of 85, 90, ... 110:");
    for (long n = 85; n <= 110; n += 5)
        printf(" %ld", mccarthy(n));
    printf("\n");
    printf("tak(18, 12, 6) = %ld\n", tak(18, 12, 6));
    return 0;
}
