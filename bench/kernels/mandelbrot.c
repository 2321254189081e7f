/* The Mandelbrot set on a grid in doubles: a tight loop of multiplications
 * and a data-dependent exit, with no calls and no arrays. */
#include <stdio.h>

int main(void) {
    long width = 400, height = 300, limit = 1500;
    double left = 0.0 - 2.2, top = 1.2, step = 0.008;
    long inside = 0, total = 0;
    for (long row = 0; row < height; row++) {
        double ci = top - (double)row * step;
        for (long column = 0; column < width; column++) {
            double cr = left + (double)column * step;
            double zr = 0.0, zi = 0.0;
            long steps = 0;
            while (steps < limit) {
                double zr2 = zr * zr, zi2 = zi * zi;
                if (zr2 + zi2 > 4.0)
                    break;
                zi = 2.0 * zr * zi + ci;
                zr = zr2 - zi2 + cr;
                steps++;
            }
            if (steps == limit)
                inside++;
            total += steps;
        }
    }
    printf("%ld of %ld points stayed bounded; %ld steps in all\n", inside, width * height, total);
    return 0;
}
