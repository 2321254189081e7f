/*
 * Sums five series term by term and prints the results as shortest decimals, so the order of the
 * double operations matters to the last digit. The value of pi found here is used again in the
 * last line.
 */
#include "vorn_twin.h"

int main(void) {
    double e = 1.0, term = 1.0;
    for (int k = 1; k <= 20; k++) {
        /* Dividing by k turns 1/(k-1)! into 1/k!. */
        term = term / (double)k;
        e += term;
    }
    printf("e ~ %s\n", twin_double(e));
    double pi = 3.0, sign = 1.0;
    for (int n = 1; n <= 200; n++) {
        double base = 2.0 * (double)n;
        /* The sum runs 3 + 4/(2*3*4) - 4/(4*5*6) and so on. */
        pi += sign * 4.0 / (base * (base + 1.0) * (base + 2.0));
        sign = twin_dneg(sign);
    }
    printf("pi ~ %s\n", twin_double(pi));
    double ln2 = 0.0;
    for (int m = 1; m <= 100000; m++) {
        if (m % 2 == 0)
            ln2 -= 1.0 / (double)m;
        else
            ln2 += 1.0 / (double)m;
    }
    printf("ln 2 ~ %s\n", twin_double(ln2));
    double geometric = 0.0, ratio = 1.0;
    for (int g = 0; g < 60; g++) {
        /* The exact sum, 2 - 2^-59, needs more than a double's 53 bits, so it rounds to 2 and the
           gap prints as 0.0. */
        geometric += ratio;
        ratio = ratio / 2.0;
    }
    printf("sum of 2^-g for g < 60: %s, gap to 2: %s\n", twin_double(geometric),
           twin_double(2.0 - geometric));
    double basel = 0.0;
    for (int b = 1; b <= 1000; b++) {
        double bd = (double)b;
        basel += 1.0 / (bd * bd);
    }
    printf("Basel sum to 1000: %s, pi^2/6 - sum: %s\n", twin_double(basel),
           twin_double(pi * pi / 6.0 - basel));
    return 0;
}
