/*
 * Computes square and cube roots with Newton's method and prints how far the squared roots miss
 * their inputs.
 */
#include "vorn_twin.h"

static double squareRoot(double x, int show) {
    if (x == 0.0)
        return 0.0;
    /* This is (x + 1) / 2, never below the true root apart from rounding: 9 starts at 5 and then
       gives 3.4. */
    double guess = x / 2.0 + 0.5;
    long iterations = 0;
    for (;;) {
        double next = 0.5 * (guess + x / guess);
        iterations++;
        /* Rounding may make the guess alternate between neighbours, so the count is a second exit.
           It includes the final confirming step, so an input of 1 takes one iteration. */
        if (next == guess || iterations > 100)
            break;
        guess = next;
    }
    if (show)
        printf("  sqrt(%s) took %ld iterations\n", twin_double(x), iterations);
    return guess;
}

static double cubeRoot(double x) {
    double guess = x < 1.0 ? 1.0 : x;
    for (int i = 0; i < 200; i++) {
        /* Averages two parts guess and one part x / guess^2; for 8 the first step goes from 8 to
           5.375. */
        double next = (2.0 * guess + x / (guess * guess)) / 3.0;
        if (next == guess)
            break;
        guess = next;
    }
    return guess;
}

int main(void) {
    double inputs[6] = {2.0, 9.0, 0.5, 12345.678, 1.0, 0.0001};
    for (int i = 0; i < 6; i++) {
        double root = squareRoot(inputs[i], 1);
        printf("sqrt(%s) = %s, residual %s\n", twin_double(inputs[i]), twin_double(root),
               twin_double(root * root - inputs[i]));
    }
    for (int j = 1; j <= 5; j++) {
        double n = (double)j, cube = n * n * n;
        printf("cbrt(%s) = %s\n", twin_double(cube), twin_double(cubeRoot(cube)));
    }
    /* The golden ratio satisfies g * g - g = 1, which the next line checks. */
    double golden = (1.0 + squareRoot(5.0, 0)) / 2.0;
    printf("golden ratio %s, squared minus itself %s\n", twin_double(golden),
           twin_double(golden * golden - golden));
    return 0;
}
