/*
 * Prints 2000 numbered lines of 60 x characters, then ends through twin_exit with status 0.
 */
#include "vorn_twin.h"

int main(void) {
    char line[61];
    memset(line, 'x', 60);
    line[60] = '\0';
    for (long n = 0; n < 2000; n++)
        printf("%ld %s\n", n, line);
    twin_exit(0);
}
