/*
 * Draws pseudo-random numbers from one seed for a histogram, the mean and variance, and an
 * estimate of pi. The second loop continues from the seed the first one left, so an added or
 * dropped draw changes the later figures.
 */
#include "vorn_twin.h"

static int64_t next(int64_t seed) {
    /* The product wraps at 64 bits and % keeps the sign, so the absolute value brings the result
       into 0 to 2147483646. */
    int64_t value = twin_add(twin_mul(seed, 1103515245), 12345) % 2147483647;
    return value < 0 ? -value : value;
}

int main(void) {
    int64_t seed = 42;
    long buckets[10] = {0};
    double sum = 0.0, sumSquares = 0.0;
    long samples = 20000;
    for (long i = 0; i < samples; i++) {
        seed = next(seed);
        buckets[(seed / 1000) % 10]++;
        double unit = (double)seed / 2147483647.0;
        sum += unit;
        sumSquares += unit * unit;
    }
    printf("buckets:");
    for (int h = 0; h < 10; h++)
        printf(" %ld", buckets[h]);
    printf("\n");
    double count = (double)samples, mean = sum / count;
    double variance = sumSquares / count - mean * mean;
    printf("mean %s, variance %s (uniform: 0.5 and %s)\n", twin_double(mean), twin_double(variance),
           twin_double(1.0 / 12.0));
    long inside = 0;
    for (long j = 0; j < samples; j++) {
        seed = next(seed);
        double x = (double)seed / 2147483647.0;
        seed = next(seed);
        double y = (double)seed / 2147483647.0;
        /* x and y need a draw each; the quarter circle covers pi/4 of the unit square, hence the
           factor 4 below. */
        if (x * x + y * y <= 1.0)
            inside++;
    }
    printf("pi is about %s from %ld hits\n", twin_double(4.0 * (double)inside / count), inside);
    return 0;
}
