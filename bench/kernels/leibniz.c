/* The Leibniz series for pi in doubles: floating-point arithmetic in a loop. */
#include <stdio.h>

int main(void) {
    double sum = 0.0;
    double sign = 1.0;
    double denominator = 1.0;
    for (long k = 0; k < 200000000; k++) {
        sum = sum + sign / denominator;
        denominator = denominator + 2.0;
        sign = 0.0 - sign;
    }
    double pi = 4.0 * sum;
    printf("%s\n", pi > 3.1415926 && pi < 3.1415927 ? "true" : "false");
    return 0;
}
