/* An n-body simulation in doubles: five bodies under gravity, advanced by
 * symplectic Euler steps, with the energy before and after. The square root
 * is Newton's iteration, so every call costs a loop of divisions. */
#include "vorn_twin.h"

/* Starting at 1 or above keeps the division defined for x = 0. For x = 4 the guesses run 4, 2.5,
   2.05 and on towards 2. */
static double root(double x) {
    double guess = x;
    if (guess < 1.0)
        guess = 1.0;
    /* The cap ends the loop even if rounding keeps two guesses from ever being equal. */
    for (long i = 0; i < 100; i++) {
        double next = 0.5 * (guess + x / guess);
        if (next == guess)
            break;
        guess = next;
    }
    return guess;
}

/* The squared length of a vector; the caller supplies the factor of half the mass. */
static double energy(double px, double py, double pz) {
    return px * px + py * py + pz * pz;
}

int main(void) {
    enum { N = 5 };
    double x[N] = {0.0, 4.84, 8.34, 12.89, 15.37};
    double y[N] = {0.0, -1.16, 4.12, -15.11, -25.91};
    double z[N] = {0.0, -0.10, -0.40, -0.22, 0.17};
    double vx[N] = {0.0, 0.606, -1.01, 1.08, 0.979};
    double vy[N] = {0.0, 2.81, 1.82, 0.868, 0.594};
    double vz[N] = {0.0, -0.02, 0.008, -0.01, -0.034};
    double mass[N] = {39.47, 0.037, 0.011, 0.0017, 0.002};
    double dt = 0.01;
    /* The bound is inclusive, so the energy is printed four times, at steps 0, 100000, 200000 and
       300000, each time before that step moves anything. */
    for (long step = 0; step <= 300000; step++) {
        if (step % 100000 == 0) {
            double kinetic = 0.0, potential = 0.0;
            for (long i = 0; i < N; i++) {
                kinetic += 0.5 * mass[i] * energy(vx[i], vy[i], vz[i]);
                for (long j = i + 1; j < N; j++) {
                    double dx = x[i] - x[j], dy = y[i] - y[j], dz = z[i] - z[j];
                    potential -= mass[i] * mass[j] / root(dx * dx + dy * dy + dz * dz);
                }
            }
            printf("step %ld: energy %s\n", step, twin_double(kinetic + potential));
        }
        /* Starting b after a meets each of the 10 pairs once, and both bodies get their opposite
           pulls together. */
        for (long a = 0; a < N; a++) {
            for (long b = a + 1; b < N; b++) {
                double ex = x[a] - x[b], ey = y[a] - y[b], ez = z[a] - z[b];
                double squared = ex * ex + ey * ey + ez * ez;
                double distance = root(squared);
                /* The cube of the distance, because ex, ey and ez still carry one factor of it: at
                   distance 2, dt / 8 times 2 gives dt / 4. */
                double magnitude = dt / (squared * distance);
                double pullA = mass[b] * magnitude, pullB = mass[a] * magnitude;
                vx[a] -= ex * pullA;
                vy[a] -= ey * pullA;
                vz[a] -= ez * pullA;
                vx[b] += ex * pullB;
                vy[b] += ey * pullB;
                vz[b] += ez * pullB;
            }
        }
        /* Positions move only after all pairs are done, so every pull is computed from the same
           positions. */
        for (long c = 0; c < N; c++) {
            x[c] += dt * vx[c];
            y[c] += dt * vy[c];
            z[c] += dt * vz[c];
        }
    }
    printf("body 1 at (%s, %s, %s)\n", twin_double(x[1]), twin_double(y[1]), twin_double(z[1]));
    return 0;
}
