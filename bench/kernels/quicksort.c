/* Quicksort of a large array, iterative with an explicit stack of bounds
 * (arrays cannot be passed to functions): loads, stores, compares, swaps.
 * The values come from the Park-Miller generator; each sorted array is
 * checked and summarised. */
#include "vorn_twin.h"

/* The remainder by 2147483647, written as a division. A state below 2^31 keeps the product below
   2^46, far from overflow. */
static int64_t nextRandom(int64_t state) {
    int64_t product = state * 16807;
    return product - product / 2147483647 * 2147483647;
}

static int64_t sortRound(int64_t seed) {
    enum { N = 250000 };
    int64_t values[N];
    int64_t state = seed;
    for (long i = 0; i < N; i++) {
        state = nextRandom(state);
        values[i] = state;
    }
    /* Stacked ranges wait here with both bounds inclusive. Since the larger part is stacked and
       the smaller one worked on, each push at least halves the current range, and 250000 values
       need fewer than 20 of the 64 entries. */
    int64_t lows[64], highs[64];
    lows[0] = 0;
    highs[0] = N - 1;
    long depth = 1;
    while (depth > 0) {
        depth--;
        int64_t low = lows[depth], high = highs[depth];
        while (low < high) {
            int64_t middle = low + (high - low) / 2;
            int64_t pivot = values[middle];
            int64_t left = low, right = high;
            while (left <= right) {
                /* No bounds check is needed: the pivot, or a value already swapped across, stops
                   each scan. */
                while (values[left] < pivot)
                    left++;
                while (values[right] > pivot)
                    right--;
                /* Equality counts too: when both meet on one element, stepping past it is what
                   ends the outer loop. */
                if (left <= right) {
                    int64_t swapped = values[left];
                    values[left] = values[right];
                    values[right] = swapped;
                    left++;
                    right--;
                }
            }
            /* Now low..right holds nothing above the pivot and left..high nothing below it. */
            if (right - low < high - left) {
                lows[depth] = left;
                highs[depth] = high;
                depth++;
                high = right;
            } else {
                lows[depth] = low;
                highs[depth] = right;
                depth++;
                low = left;
            }
        }
    }
    int64_t unsorted = 0, checksum = 0;
    for (long k = 1; k < N; k++) {
        /* Counts neighbours that descend, so 0 means the whole array is in order. */
        if (values[k - 1] > values[k])
            unsorted++;
        checksum = twin_add(twin_mul(checksum, 31), values[k]);
    }
    printf("seed %lld: smallest %lld, largest %lld, out of order %lld\n", (long long)seed,
           (long long)values[0], (long long)values[N - 1], (long long)unsorted);
    return checksum;
}

int main(void) {
    int64_t checksum = 0;
    for (long round = 1; round <= 4; round++)
        checksum = twin_add(twin_mul(checksum, 7), sortRound(round * 1000));
    printf("checksum %lld\n", (long long)checksum);
    return 0;
}
