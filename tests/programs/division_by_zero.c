#include "vorn_twin.h"

int main(void) {
    for (long divisor = 5; divisor >= -5; divisor--)
        printf("1000 / %ld = %ld\n", divisor, twin_div(1000, divisor));
    printf("not reached\n");
    return 0;
}
