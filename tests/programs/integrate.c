/*
 * Integrates two functions over 0 to 1 with the trapezoid and Simpson rules, quadrupling the
 * number of intervals to show convergence. A separate power series then computes sines.
 */
#include "vorn_twin.h"

static double f(double x, int which) { return which == 0 ? x * x : 1.0 / (1.0 + x * x); }

static double trapezoid(int which, long intervals) {
    double h = 1.0 / (double)intervals;
    /* The end points belong to one interval each and inner points to two, hence the half weight. */
    double sum = 0.5 * (f(0.0, which) + f(1.0, which));
    for (long i = 1; i < intervals; i++)
        sum += f((double)i * h, which);
    return sum * h;
}

static double simpson(int which, long intervals) {
    double h = 1.0 / (double)intervals;
    double sum = f(0.0, which) + f(1.0, which);
    /* Odd points weigh 4 and even ones 2, which needs an even number of intervals; main passes 4,
       16, 64, 256 and 1024. */
    for (long i = 1; i < intervals; i++)
        sum += (i % 2 ? 4.0 : 2.0) * f((double)i * h, which);
    return sum * h / 3.0;
}

static double sine(double x) {
    double term = x, sum = x;
    for (long n = 1; n < 12; n++) {
        double a = (double)(2 * n);
        /* Each term comes from the one before: for n = 1, a is 2 and x becomes -x^3 / 6, so no
           factorial is computed. */
        term = twin_dneg(term) * x * x / (a * (a + 1.0));
        sum += term;
    }
    return sum;
}

int main(void) {
    for (long intervals = 4; intervals <= 1024; intervals *= 4) {
        printf("%ld intervals: x^2 trapezoid %s, simpson %s\n", intervals,
               twin_double(trapezoid(0, intervals)), twin_double(simpson(0, intervals)));
        /* The exact integral of 4/(1+x^2) over this range is pi. */
        printf("  4/(1+x^2): trapezoid %s, simpson %s\n", twin_double(4.0 * trapezoid(1, intervals)),
               twin_double(4.0 * simpson(1, intervals)));
    }
    double quarter = 0.7853981633974483;
    printf("sin(pi/4) = %s, sin(pi/4)^2 = %s\n", twin_double(sine(quarter)),
           twin_double(sine(quarter) * sine(quarter)));
    printf("sin(1) = %s, sin(-2) = %s, sin(0) = %s\n", twin_double(sine(1.0)),
           twin_double(sine(-2.0)), twin_double(sine(0.0)));
    return 0;
}
