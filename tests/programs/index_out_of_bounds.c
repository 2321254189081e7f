/* Sums six squares through twin_index_at, letting j run one past the last valid index, 5. */
#define VORN_SOURCE "index_out_of_bounds.vn"
#include "vorn_twin.h"

int main(void) {
    long values[6];
    for (long i = 0; i < 6; i++)
        values[i] = i * i;
    long sum = 0;
    for (long j = 0; j <= 6; j++) {
        sum += values[twin_index_at(j, 6, 11)];
        printf("sum through %ld: %ld\n", j, sum);
    }
    return 0;
}
