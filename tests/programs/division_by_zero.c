/* Prints 1000 divided by 5 down to 1, then hands twin_div_at a zero divisor. */
#define VORN_SOURCE "division_by_zero.vn"
#include "vorn_twin.h"

int main(void) {
    for (long divisor = 5; divisor >= -5; divisor--)
        printf("1000 / %ld = %ld\n", divisor, twin_div_at(1000, divisor, 7));
    printf("not reached\n");
    return 0;
}
