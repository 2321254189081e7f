/*
 * Spells out whole numbers in English, splitting off thousands and hundreds and recursing on what
 * remains.
 */
#include "vorn_twin.h"

static const char *SMALL[20] = {"zero", "one", "two", "three", "four", "five", "six",
                                "seven", "eight", "nine", "ten", "eleven", "twelve",
                                "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
                                "eighteen", "nineteen"};
/* The two empty entries let the tens digit serve as the index; smaller numbers are handled before
   this table is used. */
static const char *TENS[10] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty",
                               "seventy", "eighty", "ninety"};

/* n must not be negative, since it directly indexes SMALL. */
static char *words(long n) {
    if (n < 20)
        return twin_copy(SMALL[n]);
    if (n < 100)
        return n % 10 == 0 ? twin_copy(TENS[n / 10]) : twin_join(3, TENS[n / 10], "-", SMALL[n % 10]);
    if (n < 1000) {
        char *text = twin_concat(SMALL[n / 100], " hundred");
        /* 115 becomes one hundred, and, then words(15); a remainder of zero adds nothing, so zero
           is never spoken here. */
        return n % 100 ? twin_join(3, text, " and ", words(n % 100)) : text;
    }
    char *result = twin_concat(words(n / 1000), " thousand");
    long remainder = n % 1000;
    /* A remainder below 100 needs its own and: 2024 gives two thousand and twenty-four. From 100
       up, the recursive call supplies it where needed. */
    if (remainder > 0)
        result = twin_join(4, result, remainder < 100 ? " and" : "", " ", words(remainder));
    return result;
}

int main(void) {
    long samples[10] = {0, 7, 13, 20, 42, 99, 100, 115, 342, 1000};
    for (int i = 0; i < 10; i++)
        printf("%ld: %s\n", samples[i], words(samples[i]));
    printf("2024: %s\n", words(2024));
    printf("999999: %s\n", words(999999));
    return 0;
}
