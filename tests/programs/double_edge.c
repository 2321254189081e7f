/*
 * Walks through the corner cases of double arithmetic and prints each result as text. Infinities,
 * NaN and negative zero come first, and their values feed the later comparisons. Then come growing
 * and shrinking powers of ten, the limit of exact integers, decimal rounding and underflow to
 * zero.
 */
#include "vorn_twin.h"

#define D twin_double

int main(void) {
    double zero = 0.0, one = 1.0;
    double inf = one / zero, negInf = twin_dneg(one) / zero, nan = zero / zero;
    printf("1/0 = %s, -1/0 = %s, 0/0 = %s, inf - inf = %s\n", D(inf), D(negInf), D(nan),
           D(inf - inf));
    printf("inf + 1 = %s, 1/inf = %s, -1/inf = %s\n", D(inf + 1.0), D(one / inf),
           D(twin_dneg(one) / inf));
    /* Negative zero compares equal to zero, so dividing one by it is what reveals the sign. */
    double negZero = -1.0 * zero;
    printf("-1 * 0 = %s, negated literal zero = %s, -0 + 0 = %s\n", D(negZero), D(twin_dneg(zero)),
           D(negZero + zero));
    printf("-0 == 0: %s, 1/-0 = %s\n", twin_bool(twin_deq(negZero, zero)), D(one / negZero));
    printf("nan == nan: %s, nan != nan: %s\n", twin_bool(twin_deq(nan, nan)),
           twin_bool(twin_dne(nan, nan)));
    printf("nan < 1: %s, nan <= 1: %s, nan > 1: %s, nan >= 1: %s\n", twin_bool(twin_dlt(nan, one)),
           twin_bool(twin_dle(nan, one)), twin_bool(twin_dgt(nan, one)),
           twin_bool(twin_dge(nan, one)));
    printf("inf > 1e308: %s\n", twin_bool(twin_dgt(inf, 1e20 * 1e20)));
    double value = 1.0;
    for (int i = 0; i < 20; i++) {
        if (i >= 13)
            printf("10^%d = %s, plus a half: %s\n", i, D(value), D(value + 0.5));
        value = value * 10.0;
    }
    double small = 1.0;
    for (int j = 0; j < 7; j++) {
        printf("10^-%d * 1.5 = %s\n", j, D(small * 1.5));
        small = small / 10.0;
    }
    /* This is 2147483648 * 4194304 = 2^53. The next integer has no double of its own and rounds
       back to 2^53, so a and b are equal. */
    int64_t exact = 2147483647L * 4194304 + 4194304;
    double a = (double)exact, b = (double)(exact + 1);
    printf("%s %s %s equal: %s\n", D(9.0), D(a), D(b), twin_bool(twin_deq(a, b)));
    printf("0.1 * 3 = %s, 0.3 = %s, 1 - 0.9 = %s\n", D(0.1 * 3.0), D(0.3), D(1.0 - 0.9));
    double tiny = 1.0;
    long halvings = 0;
    /* Ends at the smallest subnormal, 2^-1074, because half of it rounds to zero. */
    while (tiny / 2.0 > 0.0) {
        tiny = tiny / 2.0;
        halvings++;
    }
    printf("halved %ld times before reaching zero: %s, doubled back: %s\n", halvings, D(tiny),
           D(tiny * 2.0));
    return 0;
}
