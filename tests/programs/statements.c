/*
 * Works through small examples of array updates, chained conditions and loops that end by their
 * condition, by break or after a continue, and prints the values they leave.
 */
#include "vorn_twin.h"

static void report(const char *label, long value) {
    if (value < 0)
        printf("%s: negative\n", label);
    else
        printf("%s: %ld\n", label, value);
}

/* The order of the tests matters, as each upper bound relies on smaller values having returned
   already. */
static long classify(long n) {
    if (n < 0)
        return -1;
    if (n == 0)
        return 0;
    if (n < 10)
        return 1;
    if (n < 100)
        return 2;
    return 3;
}

int main(void) {
    printf("1 2 3 0.5 0.25 true false V statements\n");
    long squares[4];
    for (int i = 0; i < 4; i++)
        squares[i] = i * i;
    /* The initialiser reads squares[3], which is 9, so squares must be filled first; the updates
       leave 9, 17 and 7. */
    long fixed[3] = {7, 8, squares[3]};
    fixed[1] += 10;
    fixed[2] -= 1;
    fixed[0] += 2;
    fixed[2] -= 1;
    fixed[1] -= 1;
    double weights[2] = {0.25, 0.75};
    /* This has to precede the change to weights[0]: 0.75 + 0.25 gives 1.0. */
    weights[1] += weights[0];
    weights[0] += 1.0;
    printf("fixed: %ld %ld %ld, after: 9, weights: %s %s\n", fixed[0], fixed[1], fixed[2],
           twin_double(weights[0]), twin_double(weights[1]));
    long n = 5;
    n = n + 1 + 1 - 1 - 1 + 1 + 1 - 1 - 1 + 1 + 10;
    report("n", n);
    report("minus", -n);
    long samples[6] = {-5, 0, 7, 42, 420, 9};
    printf("classes: ");
    for (int s = 0; s < 6; s++)
        printf("%ld ", classify(samples[s]));
    printf("\n");
    for (long j = 10; j > 0; j -= 3) {
        /* Skips j = 4; continue still runs j -= 3, so the loop goes on to 1. */
        if (j * 2 == 8)
            continue;
        printf("j %ld doubled %ld\n", j, j * 2);
    }
    long k = 1;
    while (k < 100)
        k *= 3;
    printf("k = %ld\n", k);
    long down = 3;
    for (long m = 0; m < 10; down--) {
        m += down;
        /* The break skips the down-- of the loop header, so down stays 0 after 3, 2 and 1 have
           been added. */
        if (down == 0)
            break;
    }
    printf("down = %ld\n", down);
    long w = 0;
    while (w < 100) {
        w += 7;
        if (w > 50)
            break;
    }
    printf("w = %ld, classify(w) = %ld\n", w, classify(w));
    /* 3 + (-1 * 10) is -7, so report takes its negative branch. */
    report("final", classify(1000) + classify(-1) * 10);
    return 0;
}
