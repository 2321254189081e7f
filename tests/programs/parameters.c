/*
 * Passes many arguments of mixed types through calls, nested calls and recursion. The weights in
 * the sums make a swapped or lost argument change the printed result.
 */
#include "vorn_twin.h"

/* Each single-digit argument lands in its own decimal place, so 1 to 6 in order give 654321. */
static long sixInts(long a, long b, long c, long d, long e, long f) {
    return a + 10 * b + 100 * c + 1000 * d + 10000 * e + 100000 * f;
}

/* Powers of two as weights separate the positions; the first call in main gives 788. */
static double eightDoubles(double a, double b, double c, double d, double e, double f, double g,
                           double h) {
    return a + 2.0 * b + 4.0 * c + 8.0 * d + 16.0 * e + 32.0 * f + 64.0 * g + 128.0 * h;
}

/* Eight doubles are mixed with integers and a string pointer, so a mix-up between the kinds shows
   in the printed lines. In main the doubles sum to 32, and a = 2 doubles that to 64. */
static double interleaved(long a, double b, const char *s, double c, long flag, double d,
                          int64_t letter, double e, long n, double f, long m, double g, double h,
                          double i) {
    printf("  %ld %s %s %s %ld %ld\n", a, s, twin_bool(flag), twin_char(letter), n, m);
    printf("  %s %s %s %s %s %s %s %s\n", twin_double(b), twin_double(c), twin_double(d),
           twin_double(e), twin_double(f), twin_double(g), twin_double(h), twin_double(i));
    return (b + c + d + e + f + g + h + i) * (double)a;
}

static double scale(double x) { return x * 0.5; }

/* All six arguments change on each call and the last five grow by 15 together, so 10 levels from
   zero return 150. */
static long countDown(long a, long b, long c, long d, long e, long f) {
    return a == 0 ? b + c + d + e + f : countDown(a - 1, b + 1, c + 2, d + 3, e + 4, f + 5);
}

int main(void) {
    printf("sixInts: %ld\n", sixInts(1, 2, 3, 4, 5, 6));
    printf("sixInts reversed: %ld\n", sixInts(6, 5, 4, 3, 2, 1));
    printf("eightDoubles: %s\n", twin_double(eightDoubles(1.0, 0.5, 0.25, 0.125, 1.0, 2.0, 3.0, 4.0)));
    printf("interleaved:\n");
    double result = interleaved(2, 0.5, "text", 1.5, 1, 2.5, 'z', 3.5, 42, 4.5, -7, 5.5, 6.5, 7.5);
    printf("returned %s\n", twin_double(result));
    /* scale halves the inputs to 1 through 8, which the weights turn into 1793. */
    double nested = eightDoubles(scale(2.0), scale(4.0), scale(6.0), scale(8.0), scale(10.0),
                                 scale(12.0), scale(14.0), scale(16.0));
    printf("with calls as arguments: %s\n", twin_double(nested));
    /* The inner calls return 1 and 5, so the outer one gives 554321. */
    printf("ints from calls: %ld\n",
           sixInts(sixInts(1, 0, 0, 0, 0, 0), 2, 3, 4, 5, countDown(0, 1, 1, 1, 1, 1)));
    printf("recursive with six: %ld\n", countDown(10, 0, 0, 0, 0, 0));
    return 0;
}
