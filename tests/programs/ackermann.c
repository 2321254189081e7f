/*
 * Prints small values of the doubly recursive Ackermann function, and how many invocations some of
 * them take.
 */
#include "vorn_twin.h"

static long ackermann(long m, long n) {
    if (m == 0)
        return n + 1;
    if (n == 0)
        return ackermann(m - 1, 1);
    return ackermann(m - 1, ackermann(m, n - 1));
}

static long calls(long m, long n) {
    if (m == 0)
        return 1;
    if (n == 0)
        return 1 + calls(m - 1, 1);
    /* The inner value is recomputed to get the argument and isn't counted again: calls(1, 1) = 1 +
       2 + 1 = 4. */
    return 1 + calls(m, n - 1) + calls(m - 1, ackermann(m, n - 1));
}

int main(void) {
    for (long m = 0; m <= 3; m++) {
        printf("A(%ld, 0..4):", m);
        for (long n = 0; n <= 4; n++)
            printf(" %ld", ackermann(m, n));
        printf("\n");
    }
    printf("A(2, 3) takes %ld calls\n", calls(2, 3));
    printf("A(3, 3) takes %ld calls\n", calls(3, 3));
    printf("A(3, 6) = %ld\n", ackermann(3, 6));
    printf("A(4, 0) = %ld\n", ackermann(4, 0));
    return 0;
}
