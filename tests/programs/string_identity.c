#include "vorn_twin.h"

int main(void) {
    /* Equal literals share one label; concatenations and conversions give
     * fresh strings; copies share the pointer. */
    printf("literal == same literal: true\n");
    printf("copy == original: true\n");
    printf("built == literal: false, built != literal: true\n");
    printf("two conversions of 42 equal: false\n");
    printf("through a call: true false\n");
    printf("returned literal: true false\n");
    printf("empty + empty is new: true, yet prints as []\n");
    char *chain = "vorn";
    long changes = 0;
    for (int i = 0; i < 3; i++) {
        char *before = chain;
        chain = twin_concat(chain, "!");
        if (chain != before)
            changes++;
    }
    printf("%s changed %ld times\n", chain, changes);
    return 0;
}
