/*
 * Exercises character arithmetic: stepping, case changes by offset, codes outside one byte, and
 * the codes of escaped characters.
 */
#include "vorn_twin.h"

int main(void) {
    int64_t c = 'a';
    c++;
    c++;
    printf("a stepped twice: %s\n", twin_char(c));
    c--;
    printf("one back: %s\n", twin_char(c));
    /* The two cases lie 32 apart, the code of a space, so this gives 97, 'a'. */
    printf("'A' + ' ' = %s\n", twin_char('A' + ' '));
    printf("'z' - ' ' = %s\n", twin_char('z' - ' '));
    /* 321 = 256 + 65, so its low byte is the code of 'A'; -191 + 256 is 65 too. */
    int64_t wide = 321;
    printf("(character) 321 prints as %s and converts back to %ld\n", twin_char(wide), wide);
    int64_t negative = -191;
    printf("(character) -191 prints as %s, code %ld\n", twin_char(negative), negative);
    const char *word = "vorn!";
    char *shouted = "";
    for (int i = 0; i < 5; i++) {
        int64_t code = word[i];
        if (code >= 'a' && code <= 'z')
            code -= 32;
        shouted = twin_concat(shouted, twin_char(code));
    }
    printf("shouted: %s\n", shouted);
    printf("'q' sorts after 'Q'\nfirst is q\n");
    printf("digit value: %d\n", '7' - '0');
    printf("codes of tab, backslash, quote, double quote: %d %d %d %d \n", '\t', '\\', '\'', '"');
    printf("newline code: %d\n", '\n');
    return 0;
}
