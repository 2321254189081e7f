/*
 * Encodes and decodes a message with a letter shift, then tries all 26 keys on a second text and
 * prints the attempts rich in e and o.
 */
#include "vorn_twin.h"

static int64_t shift(int64_t letter, long amount) {
    if (letter < 'a' || letter > 'z')
        return letter;
    long offset = letter - 'a' + amount;
    /* The remainder of a negative number is negative in C, so 'a' shifted by -3 goes from -3 to
       23, 'x'. */
    while (offset < 0)
        offset += 26;
    return offset % 26 + 'a';
}

int main(void) {
    const char *message = "attack at dawn, xyz!";
    char *plain = "", *coded = "", *decoded = "";
    for (int i = 0; i < 20; i++) {
        int64_t hidden = shift(message[i], 3);
        plain = twin_concat(plain, twin_char(message[i]));
        coded = twin_concat(coded, twin_char(hidden));
        decoded = twin_concat(decoded, twin_char(shift(hidden, -3)));
    }
    printf("plain:   %s\ncoded:   %s\ndecoded: %s\n", plain, coded, decoded);
    const char *rot = "uryyb jbeyq";
    for (long key = 0; key < 26; key++) {
        char *attempt = "";
        long vowels = 0;
        for (int j = 0; j < 11; j++) {
            int64_t tried = shift(rot[j], key);
            if (tried == 'e' || tried == 'o')
                vowels++;
            attempt = twin_concat(attempt, twin_char(tried));
        }
        /* Three keys pass: 13 gives "hello world", while 6 and 16 turn the three y's into e's or
           o's. */
        if (vowels >= 3)
            printf("shift %ld: %s\n", key, attempt);
    }
    return 0;
}
