/*
 * Prints counts in a bordered table with bars and a total.
 */
#include "vorn_twin.h"

int main(void) {
    const char *names[5] = {"apples", "kiwis", "bananas", "figs", "plums"};
    long counts[5] = {12, 3, 27, 8, 15};
    const char *border = "+----------------------------+";
    printf("%s\n", border);
    long total = 0;
    for (int row = 0; row < 5; row++) {
        /* The zero fill terminates the bar: 27 gives 9 marks, and counts up to 47 leave room for
           the NUL. */
        char bar[16] = "";
        memset(bar, '#', (size_t)(counts[row] / 3));
        printf("| %-8s | %3ld | %-10s|\n", names[row], counts[row], bar);
        total += counts[row];
    }
    printf("%s\n| %-8s | %3ld | %10s|\n%s\n", border, "total", total, "", border);
    return 0;
}
