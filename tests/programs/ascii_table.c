/*
 * Prints codes 32 to 127 in hexadecimal-labelled rows of sixteen.
 */
#include "vorn_twin.h"

int main(void) {
    for (int row = 32; row < 128; row += 16) {
        printf("%02x:", row);
        for (int code = row; code < row + 16; code++) {
            /* Code 127 is a control character with no glyph. */
            if (code == 127)
                printf(" DEL");
            else
                printf(" %s", twin_char(code));
        }
        printf("\n");
    }
    printf("26 lower-case letters, 10 digits\n");
    return 0;
}
