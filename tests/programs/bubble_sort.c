/*
 * Bubble-sorts sixteen numbers in three starting orders, counting passes and swaps: scrambled,
 * already ascending, and descending.
 */
#include "vorn_twin.h"

int main(void) {
    enum { N = 16 };
    long data[N];
    for (long round = 0; round < 3; round++) {
        long seed = 7;
        for (long i = 0; i < N; i++) {
            if (round == 0) {
                /* From 7 the first value is 228 % 97 = 34. */
                seed = (seed * 31 + 11) % 97;
                data[i] = seed;
            } else if (round == 1) {
                data[i] = i * 3;
            } else {
                data[i] = N - i;
            }
        }
        long passes = 0, swaps = 0;
        int swapped = 1;
        /* The last pass only confirms the order, so ascending data takes 1 pass, and descending
           data takes 16 passes with 16 * 15 / 2 = 120 swaps. */
        while (swapped) {
            swapped = 0;
            passes++;
            for (int j = 1; j < N; j++)
                if (data[j - 1] > data[j]) {
                    long keep = data[j];
                    data[j] = data[j - 1];
                    data[j - 1] = keep;
                    swaps++;
                    swapped = 1;
                }
        }
        printf("round %ld: ", round);
        for (int k = 0; k < N; k++)
            printf("%ld ", data[k]);
        printf("\n  passes %ld, swaps %ld\n", passes, swaps);
    }
    return 0;
}
