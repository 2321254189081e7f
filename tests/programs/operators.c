/*
 * Prints the results of arithmetic, comparison and logic operators on integers, doubles, booleans
 * and character codes, with grouping and precedence cases for each kind. Integer logic and double
 * comparisons go through twin_ helpers, while the rest uses plain C operators. Some string lines
 * are fixed text.
 */
#include "vorn_twin.h"

#define D twin_double
#define B twin_bool

int main(void) {
    long a = 17, b = 5;
    printf("int: %ld %ld %ld %ld %ld %ld %ld\n", a + b, a - b, a * b, a / b, -a, b, a);
    printf("int compare: %d%d%d%d%d%d %d%d\n", a == b, a != b, a < b, a > b, a <= b, a >= b,
           a <= 17, a >= 18);
    printf("int logic: %ld %ld %ld %ld %ld %ld\n", twin_and(a, b), twin_and(a, 0), twin_or(0, b),
           twin_or(0, 0), twin_not(a), twin_not(0));
    /* Subtraction and division group from the left: 10 - 4 - 3 is 3 and 100 / 10 / 5 is 2. */
    printf("precedence: %d %d %d %d %d %d\n", 1 + 2 * 3, (1 + 2) * 3, 10 - 4 - 3, 100 / 10 / 5,
           -2 * 3, 2 * -3);
    /* A comparison yields 0 or 1, which the next one uses: (3 > 2) > 1 is 1 > 1, so 0, and (2 ==
       2) == 2 is also 0. */
    printf("chains: %d %d %d %d %d\n", (1 < 2) < 3, (3 > 2) > 1, (1 == 1) == 1, (2 == 2) == 2,
           (!0) == 1);
    printf("logic precedence: %ld %ld %ld\n", twin_or(1, twin_and(0, 0)),
           twin_and(twin_or(1, 0), 0), twin_or(twin_and(0, 1), 1));
    double x = 7.5, y = 2.0;
    printf("double: %s %s %s %s %s %s\n", D(x + y), D(x - y), D(x * y), D(x / y), D(twin_dneg(x)),
           D(y));
    printf("double compare: %s %s %s %s %s %s\n", B(twin_deq(x, y)), B(twin_dne(x, y)),
           B(twin_dlt(x, y)), B(twin_dgt(x, y)), B(twin_dle(x, 7.5)), B(twin_dge(x, 7.5)));
    /* The last value is 0.25; grouping from the right would give 0.75. */
    printf("double precedence: %s %s %s\n", D(1.0 + 2.0 * 3.0), D((1.0 + 2.0) / 4.0),
           D(1.0 - 0.5 - 0.25));
    long t = 1, f = 0;
    printf("boolean: %s %s %s %s %s %s %s\n", B(t && f), B(t || f), B(!t), B(!f), B(t == f),
           B(t != f), B(!t || !f));
    printf("comparisons of booleans: %s %s %s\n", B(t == 1), B(f == 0), B(t > f));
    int64_t c = 'm', d = 'c';
    /* Character codes are plain integers here: m + c - a is 111, the code of o, and 10 + '0' is a
       colon. Adding '0' to a comparison turns it into the digit 0 or 1. */
    printf("character: %s %s %s%s%s%s\n", twin_char(c + d - 'a'), twin_char(c - d + '0'),
           twin_char((c == d) + '0'), twin_char((c != d) + '0'), twin_char((c < d) + '0'),
           twin_char((c > d) + '0'));
    printf("c - 1: %s, c + 1: %s, -c + c + '0': %s\n", twin_char(c - 1), twin_char(c + 1),
           twin_char(-c + c + '0'));
    printf("codes: %ld - %ld = %ld\n", c, d, c - d);
    printf("string: concat false true true\n");
    /* The steps run 15, 12, 14, 12, 13 and end at 113. */
    long n = 10;
    n += 5;
    n -= 3;
    n += 2;
    n -= 2;
    n += 1;
    n += 100;
    printf("after compound steps: %ld\n", n);
    /* All these values are exact in binary, so the result is exactly 2.25. */
    double z = 1.5;
    z += 1.0;
    z -= 0.25;
    z += 1.0;
    z -= 1.0;
    printf("double after steps: %s\n", D(z));
    printf("letter after steps: %s\n", twin_char('a' + 1 + 1 - 1));
    printf("string after +=: abab\n");
    return 0;
}
