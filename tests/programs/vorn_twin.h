/*
 * vorn_twin.h: helpers for C programs that must print, byte for byte, what a
 * Vorn program prints, and end with the same status.
 *
 * Values are 64-bit (int64_t) for int, character and boolean; doubles are C
 * doubles; strings are NUL-terminated and never freed.
 *
 *   twin_print(s)          print s and a line end on buffered stdout
 *   twin_concat(a, b)      a fresh string holding a then b
 *   twin_join(n, ...)      a fresh string holding n strings one after another
 *   twin_int(v)            v in decimal (the whole signed 64-bit range)
 *   twin_char(v)           the one byte of the low 8 bits of v
 *   twin_bool(v)           "true" for non-zero, "false" for zero
 *   twin_double(d)         the shortest decimal that reads back as d, laid
 *                          out as Python's repr: 2.0, 0.1, 1e+16, 1e-05,
 *                          -0.0, inf, -inf, nan
 *   twin_add/sub/mul(a, b) 64-bit two's complement wrapping arithmetic
 *   twin_neg(a)            wrapping negation
 *   twin_div(a, b)         division truncated toward zero, wrapping
 *                          (INT64_MIN / -1 is INT64_MIN); b == 0 ends the
 *                          program as the runtime does ("Runtime error:
 *                          division by zero", status 1)
 *   twin_not(a)            1 when a is 0, else 0
 *   twin_and/or(a, b)      both operands normalised to 0/1, then combined
 *   twin_deq/dne/dlt/dgt/dle/dge(a, b)
 *                          double comparisons as the generated code makes
 *                          them: with a NaN operand ==, < and <= give 1,
 *                          != , > and >= give 0
 *   twin_dneg(d)           unary minus of a double, computed as 0.0 - d
 *                          (so -(0.0) is 0.0)
 *   twin_index(i, n)       i when 0 <= i < n, else the out-of-bounds runtime
 *                          error ("Runtime error: array index <i> out of
 *                          bounds for length <n>", status 1)
 *   twin_div_at(a, b, line), twin_index_at(i, n, line)
 *                          the same, with the error located as the runtime
 *                          locates it: "Runtime error in <VORN_SOURCE> at
 *                          line <line>: ..."; the twin defines VORN_SOURCE,
 *                          the Vorn source's name, before the include
 *   twin_exit(status)      end the program with that status, output flushed
 *
 * The double layout is computed here from an integer mantissa, independently
 * of the runtime's own code, so that the two check each other.
 */
#ifndef VORN_TWIN_H
#define VORN_TWIN_H

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static inline char *twin_alloc(size_t size) {
    char *memory = malloc(size);
    if (!memory) {
        fflush(stdout);
        fputs("Runtime error: out of memory\n", stderr);
        exit(1);
    }
    return memory;
}

static inline char *twin_copy(const char *text) {
    size_t length = strlen(text);
    char *copy = twin_alloc(length + 1);
    memcpy(copy, text, length + 1);
    return copy;
}

static inline void twin_print(const char *text) {
    fputs(text, stdout);
    fputc('\n', stdout);
}

static inline char *twin_concat(const char *left, const char *right) {
    size_t leftLength = strlen(left);
    size_t rightLength = strlen(right);
    char *result = twin_alloc(leftLength + rightLength + 1);
    memcpy(result, left, leftLength);
    memcpy(result + leftLength, right, rightLength + 1);
    return result;
}

static inline char *twin_join(int count, ...) {
    va_list parts;
    va_start(parts, count);
    char *result = twin_copy("");
    for (int i = 0; i < count; i++)
        result = twin_concat(result, va_arg(parts, const char *));
    va_end(parts);
    return result;
}

static inline char *twin_int(int64_t value) {
    char text[32];
    snprintf(text, sizeof text, "%lld", (long long)value);
    return twin_copy(text);
}

static inline char *twin_char(int64_t value) {
    char text[2] = {(char)(unsigned char)((uint64_t)value & 0xFF), 0};
    return twin_copy(text);
}

static inline char *twin_bool(int64_t value) {
    return twin_copy(value ? "true" : "false");
}

/* ---- doubles ---- */

/* A decimal candidate: mantissa * 10^exponent. */
typedef struct {
    uint64_t mantissa;
    int exponent;
} TwinDecimal;

static inline int twin_digit_count(uint64_t value) {
    int count = 1;
    while (value >= 10) {
        value /= 10;
        count++;
    }
    return count;
}

static inline uint64_t twin_power_of_ten(int power) {
    uint64_t result = 1;
    while (power-- > 0)
        result *= 10;
    return result;
}

static inline int twin_reads_back(TwinDecimal candidate, double value) {
    char text[64];
    snprintf(text, sizeof text, "%llue%d", (unsigned long long)candidate.mantissa,
             candidate.exponent);
    return strtod(text, NULL) == value;
}

/* The nearest decimal of `digits` significant digits, from printf. */
static inline TwinDecimal twin_nearest(double value, int digits) {
    char text[64];
    snprintf(text, sizeof text, "%.*e", digits - 1, value);
    TwinDecimal result = {0, 0};
    const char *cursor = text;
    for (; *cursor != 'e'; cursor++)
        if (*cursor >= '0' && *cursor <= '9')
            result.mantissa = result.mantissa * 10 + (uint64_t)(*cursor - '0');
    result.exponent = atoi(cursor + 1) - (digits - 1);
    return result;
}

/* The decimals of the same length just above and just below a candidate. */
static inline TwinDecimal twin_step(TwinDecimal candidate, int digits, int upward) {
    uint64_t lowest = twin_power_of_ten(digits - 1);
    if (upward) {
        candidate.mantissa++;
        if (candidate.mantissa == lowest * 10) {
            candidate.mantissa = lowest;
            candidate.exponent++;
        }
    } else if (candidate.mantissa == lowest) {
        candidate.mantissa = lowest * 10 - 1;
        candidate.exponent--;
    } else {
        candidate.mantissa--;
    }
    return candidate;
}

/* The shortest decimal that reads back as value; among those the nearest.
 * The nearest printf rounding can miss only where value's neighbours are
 * unevenly spaced (a power of two), so one step either way covers it. */
static inline TwinDecimal twin_shortest(double value) {
    for (int digits = 1; digits <= 17; digits++) {
        TwinDecimal nearest = twin_nearest(value, digits);
        if (twin_reads_back(nearest, value))
            return nearest;
        TwinDecimal above = twin_step(nearest, digits, 1);
        if (twin_reads_back(above, value))
            return above;
        TwinDecimal below = twin_step(nearest, digits, 0);
        if (twin_reads_back(below, value))
            return below;
    }
    return twin_nearest(value, 17);
}

static inline char *twin_layout(int negative, TwinDecimal decimal) {
    while (decimal.mantissa % 10 == 0 && decimal.mantissa != 0) {
        decimal.mantissa /= 10;
        decimal.exponent++;
    }
    int digits = twin_digit_count(decimal.mantissa);
    int pointExponent = decimal.exponent + digits - 1;
    unsigned long long mantissa = decimal.mantissa;
    const char *sign = negative ? "-" : "";
    /* Widths below are at most 20; the casts tell the compiler so. */
    unsigned char fraction = (unsigned char)(decimal.exponent < 0 ? -decimal.exponent : 0);
    unsigned char tail = (unsigned char)(digits - 1);
    char text[320];
    if (pointExponent < -4 || pointExponent >= 16) {
        uint64_t scale = twin_power_of_ten(digits - 1);
        if (digits == 1)
            snprintf(text, sizeof text, "%s%llue%+03d", sign, mantissa, pointExponent);
        else
            snprintf(text, sizeof text, "%s%llu.%0*llue%+03d", sign,
                     (unsigned long long)(mantissa / scale), tail,
                     (unsigned long long)(mantissa % scale), pointExponent);
    } else if (decimal.exponent >= 0) {
        int length = snprintf(text, sizeof text, "%s%llu", sign, mantissa);
        memset(text + length, '0', (size_t)decimal.exponent);
        strcpy(text + length + decimal.exponent, ".0");
    } else {
        if (fraction >= digits) {
            snprintf(text, sizeof text, "%s0.%0*llu", sign, fraction, mantissa);
        } else {
            uint64_t scale = twin_power_of_ten(fraction);
            snprintf(text, sizeof text, "%s%llu.%0*llu", sign,
                     (unsigned long long)(mantissa / scale), fraction,
                     (unsigned long long)(mantissa % scale));
        }
    }
    return twin_copy(text);
}

static inline char *twin_double(double value) {
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    int negative = (int)(bits >> 63);
    if (value != value)
        return twin_copy("nan");
    if (value > 1.7976931348623157e308 || value < -1.7976931348623157e308)
        return twin_copy(negative ? "-inf" : "inf");
    if (value == 0.0)
        return twin_copy(negative ? "-0.0" : "0.0");
    return twin_layout(negative, twin_shortest(negative ? -value : value));
}

/* ---- integer arithmetic as the generated code does it ---- */

static inline int64_t twin_add(int64_t left, int64_t right) {
    return (int64_t)((uint64_t)left + (uint64_t)right);
}

static inline int64_t twin_sub(int64_t left, int64_t right) {
    return (int64_t)((uint64_t)left - (uint64_t)right);
}

static inline int64_t twin_mul(int64_t left, int64_t right) {
    return (int64_t)((uint64_t)left * (uint64_t)right);
}

static inline int64_t twin_neg(int64_t value) {
    return (int64_t)(0 - (uint64_t)value);
}

/* The start of a runtime error's line: located when line is not 0. */
static inline void twin_error_start(int line) {
    fflush(stdout);
#ifdef VORN_SOURCE
    if (line != 0) {
        fprintf(stderr, "Runtime error in %s at line %d: ", VORN_SOURCE, line);
        return;
    }
#endif
    (void)line;
    fputs("Runtime error: ", stderr);
}

static inline int64_t twin_div_at(int64_t left, int64_t right, int line) {
    if (right == 0) {
        twin_error_start(line);
        fputs("division by zero\n", stderr);
        exit(1);
    }
    if (right == -1) {
        return twin_sub(0, left);
    }
    return left / right;
}

static inline int64_t twin_div(int64_t left, int64_t right) {
    return twin_div_at(left, right, 0);
}

static inline int64_t twin_not(int64_t value) { return value == 0; }
static inline int64_t twin_and(int64_t left, int64_t right) { return (left != 0) & (right != 0); }
static inline int64_t twin_or(int64_t left, int64_t right) { return (left != 0) | (right != 0); }

/* ---- double comparisons: an unordered pair sets ZF, PF and CF ---- */

static inline int twin_unordered(double left, double right) {
    return left != left || right != right;
}

static inline int64_t twin_deq(double a, double b) { return twin_unordered(a, b) || a == b; }
static inline int64_t twin_dne(double a, double b) { return !twin_unordered(a, b) && a != b; }
static inline int64_t twin_dlt(double a, double b) { return twin_unordered(a, b) || a < b; }
static inline int64_t twin_dgt(double a, double b) { return !twin_unordered(a, b) && a > b; }
static inline int64_t twin_dle(double a, double b) { return twin_unordered(a, b) || a <= b; }
static inline int64_t twin_dge(double a, double b) { return !twin_unordered(a, b) && a >= b; }

static inline double twin_dneg(double value) { return 0.0 - value; }

/* ---- arrays and exit ---- */

static inline int64_t twin_index_at(int64_t index, int64_t length, int line) {
    if ((uint64_t)index >= (uint64_t)length) {
        twin_error_start(line);
        fprintf(stderr, "array index %lld out of bounds for length %lld\n", (long long)index,
                (long long)length);
        exit(1);
    }
    return index;
}

static inline int64_t twin_index(int64_t index, int64_t length) {
    return twin_index_at(index, length, 0);
}

static inline void twin_exit(int64_t status) {
    exit((int)status);
}

#endif
