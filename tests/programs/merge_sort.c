/*
 * Sorts 200 generated numbers with a bottom-up merge sort that passes the data back and forth
 * between two arrays. Checksums and an order test then check the result.
 */
#include "vorn_twin.h"

int main(void) {
    enum { N = 200 };
    long source[N], target[N];
    int64_t seed = 12345;
    for (int i = 0; i < N; i++) {
        seed = twin_add(twin_mul(seed, 1103515245), 12345);
        seed = seed % 2147483647;
        if (seed < 0)
            seed = -seed;
        source[i] = seed % 10000;
    }
    long checksumBefore = 0;
    for (int c = 0; c < N; c++)
        checksumBefore += source[c];
    int inSource = 1;
    for (long width = 1; width < N; width *= 2) {
        long *from = inSource ? source : target;
        long *to = inSource ? target : source;
        for (long start = 0; start < N; start += 2 * width) {
            /* Both bounds are cut off at N: with width 128 the runs are 0 to 128 and 128 to 200.
               An empty right run is simply copied. */
            long middle = start + width < N ? start + width : N;
            long end = start + 2 * width < N ? start + 2 * width : N;
            long left = start, right = middle;
            for (long out = start; out < end; out++) {
                /* The bounds tests come first so that no used-up run is read. Taking the left
                   value on ties keeps equal values in order. */
                int takeLeft = left < middle && (right >= end || from[left] <= from[right]);
                to[out] = takeLeft ? from[left++] : from[right++];
            }
        }
        inSource = !inSource;
    }
    /* An odd number of passes leaves the result in target. Here widths 1 to 128 make eight passes. */
    if (!inSource)
        memcpy(source, target, sizeof source);
    /* The checksum can reveal lost or repeated values, which the order test would miss. */
    long checksumAfter = 0, ordered = 1;
    for (int k = 0; k < N; k++) {
        checksumAfter += source[k];
        if (k > 0 && source[k - 1] > source[k])
            ordered = 0;
    }
    printf("checksum before %ld, after %ld\n", checksumBefore, checksumAfter);
    printf("smallest %ld, median %ld, largest %ld\n", source[0], source[N / 2], source[N - 1]);
    printf("ordered: %ld\n", ordered);
    return 0;
}
