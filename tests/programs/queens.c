/*
 * Counts the placements of n queens by backtracking with a loop and an array of columns, one per
 * row, and can print the first board.
 */
#include "vorn_twin.h"

static long solutions(long n, int show) {
    long column[12];
    for (int i = 0; i < 12; i++)
        column[i] = -1;
    long count = 0, row = 0;
    while (row >= 0) {
        /* A row starts at -1, so the first step tries column 0. When the columns run out, the row
           is reset and the one above moves on; leaving row 0 ends the search. */
        if (++column[row] >= n) {
            column[row--] = -1;
            continue;
        }
        int safe = 1;
        for (long earlier = 0; earlier < row && safe; earlier++) {
            /* Queens at column 2 of row 0 and column 4 of row 2 give difference -2 and distance 2:
               a shared diagonal. */
            long difference = column[earlier] - column[row], distance = row - earlier;
            safe = difference != 0 && difference != distance && difference != -distance;
        }
        if (!safe)
            continue;
        if (row == n - 1) {
            if (++count == 1 && show)
                for (long r = 0; r < n; r++) {
                    for (long c = 0; c < n; c++)
                        putchar(column[r] == c ? 'Q' : '.');
                    putchar('\n');
                }
        } else {
            row++;
        }
    }
    return count;
}

int main(void) {
    long total = solutions(8, 1);
    for (long n = 1; n <= 9; n++)
        printf("%ld queens: %ld solutions\n", n, solutions(n, 0));
    printf("eight queens again: %ld\n", total);
    return 0;
}
