/*
 * Pushes int64_t arithmetic past its range through the twin_ helpers: factorials, powers of two,
 * the extremes of the range, division and a running hash.
 */
#include "vorn_twin.h"

int main(void) {
    int64_t factorial = 1;
    for (int64_t n = 1; n <= 25; n++) {
        /* 20! still fits in int64_t, but 21! does not. */
        factorial = twin_mul(factorial, n);
        if (n >= 19)
            printf("%ld! = %s\n", n, twin_int(factorial));
    }
    int64_t power = 1;
    for (int i = 0; i < 62; i++)
        power = twin_mul(power, 2);
    printf("2^62 = %ld\n", power);
    /* 2^63 is one more than the largest int64_t, so this product cannot be represented as it
       stands. */
    int64_t most = twin_mul(power, 2);
    printf("2^63 wraps to %ld\n", most);
    printf("its negation: %ld, minus one: %ld\n", twin_neg(most), twin_sub(most, 1));
    int64_t largest = twin_sub(most, 1);
    printf("largest + 1 = %ld, largest * largest = %ld\n", twin_add(largest, 1),
           twin_mul(largest, largest));
    /* The square stays just below 2^62 and fits, while the cube needs about 93 bits. */
    int64_t big = 2147483647;
    printf("2147483647 squared = %ld, cubed = %ld\n", twin_mul(big, big),
           twin_mul(twin_mul(big, big), big));
    printf("-7 / 2 = %ld, 7 / -2 = %ld, -7 / -2 = %ld\n", twin_div(-7, 2), twin_div(7, -2),
           twin_div(-7, -2));
    /* The quotient by -1 would be 2^63, which does not fit, so it appears only as text. */
    printf("most / 3 = %ld, most / -1 overflows, most / 1 = %ld\n", twin_div(most, 3),
           twin_div(most, 1));
    int64_t hash = 5381;
    /* The hash outgrows int64_t in the eleventh round. */
    for (int64_t round = 0; round < 40; round++)
        hash = twin_add(twin_mul(hash, 33), round);
    printf("hash after 40 rounds: %ld (vorn)\n", hash);
    return 0;
}
