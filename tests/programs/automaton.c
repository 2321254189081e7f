/*
 * Evolves a one-dimensional cellular automaton from a single live middle cell, printing each
 * generation and then the live counts.
 */
#include "vorn_twin.h"

static void run(long rule, int generations) {
    enum { WIDTH = 41 };
    int cells[WIDTH] = {0}, next[WIDTH];
    cells[20] = 1;
    char *counts = "";
    for (int g = 0; g < generations; g++) {
        long live = 0;
        for (int j = 0; j < WIDTH; j++) {
            putchar(cells[j] ? '#' : '.');
            live += cells[j];
        }
        putchar('\n');
        counts = twin_join(3, counts, " ", twin_int(live));
        for (int k = 0; k < WIDTH; k++) {
            int left = k > 0 ? cells[k - 1] : 0, right = k < WIDTH - 1 ? cells[k + 1] : 0;
            /* The three cells form a bit index into rule: 1, 0, 0 gives 4, and bit 4 of 30 is 1. */
            next[k] = (int)((rule >> (left * 4 + cells[k] * 2 + right)) & 1);
        }
        memcpy(cells, next, sizeof cells);
    }
    printf("rule %ld live counts:%s\n", rule, counts);
}

int main(void) {
    run(30, 16);
    run(90, 16);
    return 0;
}
