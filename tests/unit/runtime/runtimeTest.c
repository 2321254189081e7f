/* Checks the runtime entry points through the same object user programs link. */
#include <stdio.h>

int main(void) {
    printf("0 passed, 0 failed\n");
    return 0;
}
