/*
 * Finds roots of x^3 - x - 2 and of cos(x) - x by bisection and by the secant method; the which
 * argument selects the function in f.
 */
#include "vorn_twin.h"

static double cosine(double x) {
    double term = 1.0, sum = 1.0;
    for (long n = 1; n < 14; n++) {
        double da = (double)(2 * n - 1), db = (double)(2 * n);
        /* Each term comes from the one before, so no factorials are needed: n = 1 turns 1 into
           -x*x / 2. */
        term = twin_dneg(term) * x * x / (da * db);
        sum += term;
    }
    return sum;
}

static double f(double x, int which) { return which == 0 ? x * x * x - x - 2.0 : cosine(x) - x; }

static void bisection(int which, double low, double high) {
    long steps = 0;
    for (;;) {
        double middle = (low + high) / 2.0;
        /* Once low and high are neighbouring doubles, their midpoint rounds to one of them, which
           ends the loop without a tolerance. */
        if (middle == low || middle == high)
            break;
        steps++;
        /* Keeps the half in which the sign changes, so the ends must start with different signs:
           the cubic has f(1) = -2 and f(2) = 4. */
        if ((f(low, which) < 0.0) == (f(middle, which) < 0.0))
            low = middle;
        else
            high = middle;
    }
    printf("bisection: root %s after %ld steps, f(root) = %s\n", twin_double(low), steps,
           twin_double(f(low, which)));
}

static void secant(int which, double x0, double x1) {
    long steps = 0;
    while (steps < 50) {
        double f0 = f(x0, which), f1 = f(x1, which);
        /* Equal values would make the divisor below zero. */
        if (f1 == f0)
            break;
        double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
        x0 = x1;
        x1 = x2;
        steps++;
    }
    printf("secant: root %s after %ld steps\n", twin_double(x1), steps);
}

int main(void) {
    printf("x^3 - x - 2:\n");
    bisection(0, 1.0, 2.0);
    secant(0, 1.0, 2.0);
    printf("cos(x) - x:\n");
    bisection(1, 0.0, 1.0);
    secant(1, 0.0, 1.0);
    return 0;
}
