/*
 * Prints a truth table for two operands, checks De Morgan's laws on each row and shows how
 * integers act as truth values.
 */
#include "vorn_twin.h"

int main(void) {
    printf("p     q     and   or    ->    xor\n");
    long laws = 0;
    for (int p = 0; p < 2; p++)
        for (int q = 0; q < 2; q++) {
            int columns[6] = {p, q, p && q, p || q, !p || q, (p || q) && !(p && q)};
            for (int c = 0; c < 6; c++)
                printf("%s", columns[c] ? "true  " : "false ");
            printf("\n");
            /* Adds 1 when the law holds; two laws over four rows make the 8 cases. */
            laws += !(p && q) == (!p || !q);
            laws += !(p || q) == (!p && !q);
        }
    printf("De Morgan held in %ld of 8 cases\n", laws);
    printf("ints: 5 && 3 = %ld, 5 || 0 = %ld, !7 = %ld, !!7 = %ld\n", twin_and(5, 3), twin_or(5, 0),
           twin_not(7), twin_not(twin_not(7)));
    long votes = 0;
    for (long k = -3; k <= 3; k++)
        votes += twin_and(k, 1);
    printf("non-zero values from -3 to 3: %ld\n", votes);
    return 0;
}
