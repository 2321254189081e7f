#include "vorn_twin.h"

/* The Vorn program tests "result != \"\"" by pointer: true once anything
 * has been appended, which here is exactly when the text is not empty. */
static char *factorize(long n) {
    char *result = "";
    long d = 2;
    while (d * d <= n) {
        if (n % d == 0) {
            result = twin_join(3, result, result[0] ? " * " : "", twin_int(d));
            n /= d;
        } else {
            d++;
        }
    }
    if (n > 1)
        result = twin_join(3, result, result[0] ? " * " : "", twin_int(n));
    return result;
}

static long totient(long n) {
    long result = n;
    for (long d = 2; d * d <= n; d++) {
        if (n % d == 0) {
            while (n % d == 0)
                n /= d;
            result -= result / d;
        }
    }
    if (n > 1)
        result -= result / n;
    return result;
}

int main(void) {
    long numbers[8] = {2, 12, 360, 97, 1001, 65536, 999999, 2147483646};
    for (int i = 0; i < 8; i++)
        printf("%ld = %s, phi = %ld\n", numbers[i], factorize(numbers[i]), totient(numbers[i]));
    long sum = 0;
    for (long k = 1; k <= 100; k++)
        sum += totient(k);
    printf("sum of phi(1..100) = %ld\n", sum);
    return 0;
}
