/*
 * Takes decimal numbers apart with % 10 and / 10 to sum, reverse and test their digits.
 */
#include "vorn_twin.h"

static long digitSum(long n) {
    long sum = 0;
    for (; n > 0; n /= 10)
        sum += n % 10;
    return sum;
}

/* Trailing zeros vanish, so 120 gives 21. The result can outgrow the input: 2147483647 becomes
   7463847412, which needs a 64-bit long. */
static long reverse(long n) {
    long result = 0;
    for (; n > 0; n /= 10)
        result = result * 10 + n % 10;
    return result;
}

static long power(long base, long exponent) {
    long result = 1;
    while (exponent-- > 0)
        result *= base;
    return result;
}

static long isArmstrong(long n) {
    long count = 0;
    /* The digit count comes first because it is the exponent for each digit: 153 = 1 + 125 + 27. */
    for (long rest = n; rest > 0; rest /= 10)
        count++;
    long total = 0;
    for (long rest = n; rest > 0; rest /= 10)
        total += power(rest % 10, count);
    return total == n;
}

int main(void) {
    long samples[5] = {0, 7, 1234, 99999, 2147483647};
    for (int i = 0; i < 5; i++)
        printf("%ld: digit sum %ld, reversed %ld\n", samples[i], digitSum(samples[i]),
               reverse(samples[i]));
    long palindromes = 0;
    /* Starts at 10 because every single digit reads the same reversed. */
    for (long p = 10; p < 10000; p++)
        if (reverse(p) == p)
            palindromes++;
    printf("palindromes from 10 to 9999: %ld\n", palindromes);
    printf("Armstrong numbers:");
    for (long a = 1; a < 100000; a++)
        if (isArmstrong(a))
            printf(" %ld", a);
    printf("\n");
    long steps = 0, value = 89;
    /* The first step is 89 + 98 = 187; the loop ends once the sum is its own reverse. */
    while (reverse(value) != value) {
        value += reverse(value);
        steps++;
    }
    printf("89 becomes the palindrome %ld after %ld reverse-and-add steps\n", value, steps);
    return 0;
}
