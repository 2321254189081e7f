/* A string-building loop: numbers converted to text and joined, line by
 * line, the cost of concatenation and conversion in the runtime.
 *
 * Vorn never frees a string and its runtime carves strings out of 1 MB
 * chunks and writes digits itself; this twin does the same, so that the two differ in the code
 * around the concatenations rather than in their allocators. */
#include "vorn_twin.h"

enum { CHUNK_SIZE = 1 << 20 };

static char *allocate(size_t size) {
    static char *cursor;
    static size_t remaining;
    if (size > CHUNK_SIZE / 4)
        return twin_alloc(size);
    if (size > remaining) {
        cursor = twin_alloc(CHUNK_SIZE);
        remaining = CHUNK_SIZE;
    }
    char *memory = cursor;
    cursor += size;
    remaining -= size;
    return memory;
}

static const char *concat(const char *left, const char *right) {
    size_t leftLength = strlen(left), rightLength = strlen(right);
    char *result = allocate(leftLength + rightLength + 1);
    memcpy(result, left, leftLength);
    memcpy(result + leftLength, right, rightLength + 1);
    return result;
}

static const char *text(const char *start, size_t length) {
    char *copy = allocate(length + 1);
    memcpy(copy, start, length);
    copy[length] = '\0';
    return copy;
}

/* Digit by digit from the right, as the runtime converts. */
static const char *decimal(int64_t value) {
    char digits[24];
    char *start = digits + sizeof digits;
    uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
    do {
        *--start = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--start = '-';
    return text(start, (size_t)(digits + sizeof digits - start));
}

static const char *describe(int64_t number) {
    const char *line = concat(concat("#", decimal(number)), ":");
    int64_t rest = number;
    while (rest > 0) {
        int64_t digit = rest - rest / 10 * 10;
        if (digit < 5)
            line = concat(line, " low");
        else
            line = concat(line, " high");
        rest = rest / 10;
    }
    return line;
}

int main(void) {
    const char *last = "";
    long rounds = 0;
    for (long i = 0; i < 200000; i++) {
        const char *described = describe(i);
        last = concat(described, text("a", 1));
        rounds++;
    }
    printf("%ld lines, the last: %s\n", rounds, last);
    const char *row = "";
    for (long j = 0; j < 2000; j++)
        row = concat(row, decimal(j));
    twin_print(row);
    return 0;
}
