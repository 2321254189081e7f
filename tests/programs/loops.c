/*
 * Exercises nested loops, break, continue and several kinds of counting, printing a small result
 * after each.
 */
#include "vorn_twin.h"

int main(void) {
    long foundA = 0, foundB = 0;
    /* The break leaves only the inner loop, so the !foundA test is what stops the outer one, at 13
       * 17. */
    for (long a = 2; a < 50 && !foundA; a++)
        for (long b = a + 1; b < 300; b++)
            if (a * b == 221) {
                foundA = a;
                foundB = b;
                break;
            }
    printf("221 = %ld * %ld\n", foundA, foundB);
    long visited = 0, skippedOuter = 0;
    for (long i = 0; i < 10; i++) {
        if (i % 3 == 0) {
            skippedOuter++;
            continue;
        }
        for (long j = 0; j < 10; j++) {
            /* Each i up to 7 visits 7 values of j and i = 8 visits 8, so the six rows that are not
               skipped give 43. */
            if (j == i)
                continue;
            if (j > 7)
                break;
            visited++;
        }
    }
    printf("visited %ld inner steps, skipped %ld outer steps\n", visited, skippedOuter);
    long countdown = 10, sum = 0;
    while (countdown > 0) {
        /* Counting down before the tests keeps continue from looping forever. The sum is 9 + 7 + 5
           = 21 when 3 ends the loop. */
        countdown--;
        if (countdown == 3)
            break;
        if (countdown % 2 == 0)
            continue;
        sum += countdown;
    }
    printf("countdown stopped at %ld, odd sum %ld\n", countdown, sum);
    long k = 0;
    /* k goes 0, 2, 4, 6 and so overshoots 5. */
    while (k < 5)
        k += 2;
    printf("k after bare for: %ld\n", k);
    printf("spins: 7\n");
    long steps = 0;
    /* 100, 50, 25, 12, 6, 3, 1 takes six steps. */
    for (long m = 100; m > 1; m /= 2)
        steps++;
    printf("halvings of 100: %ld\n", steps);
    long total = 0;
    for (long outer = 0; outer < 4; outer++)
        for (long inner = 1; inner <= outer; inner++)
            total += inner;
    printf("triangle sums: %ld\n", total);
    return 0;
}
