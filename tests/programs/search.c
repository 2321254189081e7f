/*
 * Runs four searches over fixed arrays: the first and last place of a value, a binary search, a
 * pair with a given sum and the maximum subarray. The binary and pair searches share the sorted
 * array and depend on its order.
 */
#include "vorn_twin.h"

int main(void) {
    long data[12] = {4, -1, 2, 1, -5, 4, 3, -2, 6, -9, 4, 1};
    long first = -1, last = -1;
    for (long i = 0; i < 12; i++)
        if (data[i] == 4) {
            if (first < 0)
                first = i;
            last = i;
        }
    printf("4 first at %ld, last at %ld\n", first, last);
    long sorted[10] = {1, 3, 3, 5, 8, 13, 21, 34, 55, 89};
    long probes[6] = {0, 3, 4, 34, 89, 100};
    for (int p = 0; p < 6; p++) {
        long low = 0, high = 10;
        while (low < high) {
            long middle = (low + high) / 2;
            /* low ends at the first element not less than the probe, so 3 gives 1 despite its
               duplicate and 100 gives 10. That is past the end, hence the test of low before
               sorted[low] is read below. */
            if (sorted[middle] < probes[p])
                low = middle + 1;
            else
                high = middle;
        }
        printf("%ld: insertion point %ld, %s\n", probes[p], low,
               low < 10 && sorted[low] == probes[p] ? "present" : "absent");
    }
    long goals[3] = {42, 26, 1000};
    for (int g = 0; g < 3; g++) {
        long left = 0, right = 9;
        int found = 0;
        while (left < right) {
            long sum = sorted[left] + sorted[right];
            if (sum == goals[g]) {
                found = 1;
                break;
            }
            /* As the array ascends, a larger left index raises the sum and a smaller right index
               lowers it; 42 is reached as 8 + 34. */
            if (sum < goals[g])
                left++;
            else
                right--;
        }
        if (!found)
            printf("no pair sums to %ld\n", goals[g]);
        else
            printf("%ld + %ld = %ld\n", sorted[left], sorted[right], goals[g]);
    }
    long best = data[0], current = 0, start = 0, bestStart = 0, bestEnd = 0;
    for (long k = 0; k < 12; k++) {
        /* A running sum of zero or less cannot improve what follows, so a new run starts here. */
        if (current <= 0) {
            current = data[k];
            start = k;
        } else {
            current += data[k];
        }
        /* Being strict, this keeps the earliest of equal runs; the result is 12 from 0 to 8. */
        if (current > best) {
            best = current;
            bestStart = start;
            bestEnd = k;
        }
    }
    printf("maximum subarray sum %ld from %ld to %ld\n", best, bestStart, bestEnd);
    return 0;
}
