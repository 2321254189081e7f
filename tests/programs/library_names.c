/*
 * Counts decimal digits by repeated division and prints a few fixed lines.
 */
#include "vorn_twin.h"

static long digitCount(long n) {
    /* Starting at 1 gives single-digit numbers, zero included, one digit. */
    long digits = 1;
    for (; n >= 10; n /= 10)
        digits++;
    return digits;
}

int main(void) {
    printf("digits of 12345: %ld, of 7: %ld\n", digitCount(12345), digitCount(7));
    for (int i = 0; i < 2; i++)
        printf("> echo\n");
    printf("four blocks are %d bytes, memcpy(1.25) = %s\n", 4 * 4096, twin_double(1.25 * 2.0));
    return 0;
}
