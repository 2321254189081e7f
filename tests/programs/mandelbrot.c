/*
 * Draws the Mandelbrot set as 21 rows of 64 characters, iterating each point up to 50 times.
 */
#include "vorn_twin.h"

int main(void) {
    const char *shades = " .:-=+*#";
    long inside = 0;
    for (int row = 0; row < 21; row++) {
        double ci = 1.2 - (double)row * 0.12;
        for (int column = 0; column < 64; column++) {
            double cr = twin_dneg(2.1) + (double)column * 0.045;
            double zr = 0.0, zi = 0.0;
            long steps = 0;
            while (steps < 50) {
                double zr2 = zr * zr, zi2 = zi * zi;
                /* Beyond radius 2 the orbit is certain to escape; comparing squares avoids a root. */
                if (zr2 + zi2 > 4.0)
                    break;
                /* zi must be updated first because it needs the old zr; zr uses the saved squares. */
                zi = 2.0 * zr * zi + ci;
                zr = zr2 - zi2 + cr;
                steps++;
            }
            /* Index 7 is kept for bounded points. Escaped ones use steps / 2, at most 6, so 9
               steps give 4. */
            long shade = 7;
            if (steps < 50)
                shade = steps / 2 > 6 ? 6 : steps / 2;
            else
                inside++;
            putchar(shades[shade]);
        }
        putchar('\n');
    }
    printf("%ld of %d points stayed bounded\n", inside, 21 * 64);
    return 0;
}
