/*
 * Solves the Tower of Hanoi recursively, printing the moves for 4 discs and checking the counts
 * for 1 to 20 discs against 2^n - 1.
 */
#include "vorn_twin.h"

static long moves(long discs, const char *from, const char *to, const char *spare, int show) {
    if (discs == 0)
        return 0;
    /* The smaller discs must be parked on the spare peg before disc number discs can move. */
    long before = moves(discs - 1, from, spare, to, show);
    if (show)
        printf("move disc %ld from %s to %s\n", discs, from, to);
    return before + 1 + moves(discs - 1, spare, to, from, show);
}

int main(void) {
    printf("4 discs: %ld moves\n", moves(4, "A", "C", "B", 1));
    long expected = 1;
    for (long n = 1; n <= 20; n++) {
        /* Doubling once per round makes expected equal 2^n here. */
        expected *= 2;
        long counted = moves(n, "left", "right", "middle", 0);
        if (counted != expected - 1)
            printf("mismatch at %ld\n", n);
        if (n % 5 == 0)
            printf("%ld discs: %ld moves\n", n, counted);
    }
    return 0;
}
