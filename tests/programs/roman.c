/*
 * Turns numbers into Roman numerals and one numeral back into a number, then tries 1 to 3999 for
 * the longest numeral.
 */
#include "vorn_twin.h"

static char *toRoman(long n) {
    /* The values must fall and include the subtractive pairs, because toRoman takes the largest
       that fits: 1994 becomes M, CM, XC, IV. */
    static const long values[13] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
    static const char *symbols[13] = {"M", "CM", "D", "CD", "C", "XC", "L",
                                      "XL", "X", "IX", "V", "IV", "I"};
    char *result = "";
    for (int i = 0; i < 13; i++)
        for (; n >= values[i]; n -= values[i])
            result = twin_concat(result, symbols[i]);
    return result;
}

static long valueOf(char symbol) {
    switch (symbol) {
    case 'I': return 1;
    case 'V': return 5;
    case 'X': return 10;
    case 'L': return 50;
    case 'C': return 100;
    case 'D': return 500;
    case 'M': return 1000;
    }
    return 0;
}

int main(void) {
    long samples[8] = {1, 4, 9, 14, 40, 1994, 2024, 3999};
    for (int i = 0; i < 8; i++)
        printf("%ld = %s\n", samples[i], toRoman(samples[i]));
    const char *numeral = "MCMXCIVXX";
    long total = 0;
    for (int j = 0; j < 9; j++) {
        /* A symbol smaller than its right neighbour is subtracted, and the last one is compared
           with 0. The V before X therefore counts as -5, and the sum is 1000 - 100 + 1000 - 10 +
           100 - 1 - 5 + 10 + 10 = 2004. */
        long here = valueOf(numeral[j]), next = j < 8 ? valueOf(numeral[j + 1]) : 0;
        total += here < next ? -here : here;
    }
    printf("MCMXCIVXX reads as %ld\n", total);
    long longest = 0, longestAt = 0;
    for (long k = 1; k < 4000; k++) {
        long length = (long)strlen(toRoman(k));
        /* The strict comparison keeps the smallest number among equally long numerals. */
        if (length > longest) {
            longest = length;
            longestAt = k;
        }
    }
    printf("longest numeral below 4000: %s (%ld, %ld letters)\n", toRoman(longestAt), longestAt,
           longest);
    return 0;
}
