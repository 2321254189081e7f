/*
 * Simulates three bodies attracting each other in a plane for 2000 small time steps. Each step
 * turns positions into accelerations, updates all velocities and then moves all bodies. Energy and
 * momentum are printed at steps 0, 1000 and 2000 to show how well they are conserved.
 */
#include "vorn_twin.h"

static double root(double x) {
    double guess = x < 1.0 ? 1.0 : x;
    /* Newton's method usually settles early; the limit covers rounding that keeps the guess from
       repeating. */
    for (int i = 0; i < 100; i++) {
        double next = 0.5 * (guess + x / guess);
        if (next == guess)
            break;
        guess = next;
    }
    return guess;
}

int main(void) {
    enum { N = 3 };
    double x[N] = {0.0, 1.0, -1.0}, y[N] = {0.0, 0.0, 0.5};
    double vx[N] = {0.0, 0.0, -1.337}, vy[N] = {0.0, 3.1622776601683795, -2.675};
    double mass[N] = {10.0, 0.1, 0.2};
    double dt = 0.001;
    for (int step = 0; step <= 2000; step++) {
        /* Reporting comes before the update, so step 0 shows the starting state. */
        if (step % 1000 == 0) {
            double kinetic = 0.0, potential = 0.0, px = 0.0, py = 0.0;
            for (int i = 0; i < N; i++) {
                kinetic += 0.5 * mass[i] * (vx[i] * vx[i] + vy[i] * vy[i]);
                px += mass[i] * vx[i];
                py += mass[i] * vy[i];
                /* Starting at i + 1 counts the potential of each pair once. */
                for (int j = i + 1; j < N; j++) {
                    double dx = x[i] - x[j], dy = y[i] - y[j];
                    potential -= mass[i] * mass[j] / root(dx * dx + dy * dy);
                }
            }
            printf("step %d: energy %s, momentum (%s, %s)\n", step,
                   twin_double(kinetic + potential), twin_double(px), twin_double(py));
            printf("  body 1 at (%s, %s)\n", twin_double(x[1]), twin_double(y[1]));
        }
        for (int a = 0; a < N; a++) {
            double ax = 0.0, ay = 0.0;
            for (int b = 0; b < N; b++) {
                /* A body's distance to itself is zero, which would divide by zero below. */
                if (a == b)
                    continue;
                double ex = x[b] - x[a], ey = y[b] - y[a];
                double squared = ex * ex + ey * ey;
                double distance = root(squared);
                /* ex and ey still carry the distance, so dividing by its cube leaves an
                   inverse-square pull. */
                double strength = mass[b] / (squared * distance);
                ax += strength * ex;
                ay += strength * ey;
            }
            vx[a] += ax * dt;
            vy[a] += ay * dt;
        }
        /* Positions wait until all velocities are done; otherwise later bodies would see moved
           neighbours and the paired forces would no longer cancel. */
        for (int c = 0; c < N; c++) {
            x[c] += vx[c] * dt;
            y[c] += vy[c] * dt;
        }
    }
    return 0;
}
