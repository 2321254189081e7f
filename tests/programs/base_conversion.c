/*
 * Writes numbers in several bases by repeated division, shows two's complement patterns bit by
 * bit, and parses a binary string back.
 */
#include "vorn_twin.h"

static char *inBase(long value, long base) {
    /* Zero would skip the loop below and give an empty string. */
    if (value == 0)
        return "0";
    char *result = "";
    /* Remainders come lowest digit first, so each is put in front: 5 in base 2 yields 1, 0, 1. */
    for (; value > 0; value /= base)
        result = twin_concat(twin_char("0123456789ABCDEF"[value % base]), result);
    return result;
}

static char *bits(uint64_t value) {
    char *result = twin_alloc(65);
    for (int i = 0; i < 64; i++)
        result[i] = (char)('0' + ((value >> (63 - i)) & 1));
    result[64] = '\0';
    return result;
}

int main(void) {
    long samples[5] = {0, 5, 255, 4096, 2147483647};
    for (int i = 0; i < 5; i++)
        printf("%ld: bin %s, oct %s, hex %s\n", samples[i], inBase(samples[i], 2),
               inBase(samples[i], 8), inBase(samples[i], 16));
    printf("-1 in bits:  %s\n", bits((uint64_t)-1));
    printf("-2 in bits:  %s\n", bits((uint64_t)-2));
    printf("min in bits: %s (%ld)\n", bits((uint64_t)INT64_MIN), INT64_MIN);
    long value = strtol("1011010011", NULL, 2);
    printf("1011010011 = %ld = 0x%lX\n", value, value);
    return 0;
}
