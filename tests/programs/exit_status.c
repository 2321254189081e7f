/*
 * Adds up a multiplication table and ends the program from a helper, inside both loops, once the
 * total passes 1000.
 */
#include "vorn_twin.h"

static void stopWith(long status) {
    printf("stopping with status %ld\n", status);
    twin_exit(status);
}

int main(void) {
    long total = 0;
    for (long i = 1; i <= 10; i++)
        for (long j = 1; j <= 10; j++) {
            total += i * j;
            /* Rows 1 to 5 give 825 and row 6 reaches 1041 at j = 8, so the status is 10. */
            if (total > 1000) {
                printf("total passed 1000 at i = %ld, j = %ld\n", i, j);
                stopWith(total / 100);
            }
        }
    printf("not reached\n");
    return 0;
}
