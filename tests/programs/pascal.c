/*
 * Builds each row of Pascal's triangle in place over the last and sums row 60, which gives 2^60.
 */
#include "vorn_twin.h"

int main(void) {
    long row[61] = {0};
    row[0] = 1;
    for (long n = 1; n <= 60; n++) {
        /* Going down leaves row[k - 1] at its old value until it has been added. */
        for (long k = n; k > 0; k--)
            row[k] += row[k - 1];
        if (n <= 10) {
            for (long j = 0; j <= n; j++)
                printf("%ld ", row[j]);
            printf("\n");
        }
        if (n % 10 == 0)
            printf("C(%ld, %ld) = %ld\n", n, n / 2, row[n / 2]);
    }
    long total = 0;
    for (int m = 0; m <= 60; m++)
        total += row[m];
    printf("row 60 sums to %ld\n", total);
    return 0;
}
