/*
 * Sorts lower-case text by counting each letter and writing it out that many times.
 */
#include "vorn_twin.h"

int main(void) {
    const char *text = "thequickbrownfoxjumpsoverthelazydogandcatss";
    long counts[26] = {0};
    /* 43 is the text's length; each character must be a to z to stay inside counts. */
    for (int j = 0; j < 43; j++)
        counts[text[j] - 'a']++;
    int best = 0;
    for (int k = 0; k < 26; k++) {
        if (counts[k] > 0)
            printf("%c%ld", 'a' + k, counts[k]);
        /* On a tie the earlier letter stays. */
        if (counts[k] > counts[best])
            best = k;
    }
    printf("\n");
    for (int m = 0; m < 26; m++)
        for (long r = 0; r < counts[m]; r++)
            printf("%s", twin_char('a' + m));
    printf("\n");
    printf("most frequent: %s (%ld times)\n", twin_char('a' + best), counts[best]);
    return 0;
}
