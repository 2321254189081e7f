/*
 * Runtime support linked into every Vorn program: printing, the strings made
 * from values, and the handlers that turn a fault of the generated code into
 * a one-line runtime error.
 *
 * Every entry point is non-variadic and follows the System V ABI, because the
 * generated code never sets %al. Strings are NUL-terminated; those handed in
 * may live in read-only data, so nothing here writes through them. Every
 * string handed out stays valid until the program ends.
 */
#define _GNU_SOURCE
#include <math.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <ucontext.h>
#include <unistd.h>

/* ---- failing ---- */

static void writeError(const char *message) {
    size_t remaining = strlen(message);
    while (remaining > 0) {
        ssize_t written = write(STDERR_FILENO, message, remaining);
        if (written <= 0)
            return;
        message += written;
        remaining -= (size_t)written;
    }
}

/* Output printed before the failure must not be lost, so stdout is flushed
 * first; then the message, then status 1. The fault handlers call this too:
 * fflush is not async-signal-safe, but the program has one thread and the
 * faults come from generated code, so at worst a stack overflow inside stdio
 * itself loses part of the last line. */
static _Noreturn void failWith(const char *message) {
    fflush(stdout);
    writeError(message);
    _exit(1);
}

/* ---- memory: a bump allocator that never frees ---- */

enum { CHUNK_SIZE = 1 << 20 };

static char *chunkCursor;
static size_t chunkRemaining;

static char *allocateFresh(size_t size) {
    char *memory = malloc(size);
    if (!memory)
        failWith("Runtime error: out of memory\n");
    return memory;
}

static char *allocate(size_t size) {
    if (size > CHUNK_SIZE / 4)
        return allocateFresh(size);
    if (size > chunkRemaining) {
        chunkCursor = allocateFresh(CHUNK_SIZE);
        chunkRemaining = CHUNK_SIZE;
    }
    char *memory = chunkCursor;
    chunkCursor += size;
    chunkRemaining -= size;
    return memory;
}

static const char *copyText(const char *text, size_t length) {
    char *copy = allocate(length + 1);
    memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

/* ---- printing and strings ---- */

/* A string slot that nothing has written yet holds a null pointer (frames
 * start zeroed); it reads as the empty string. */
static const char *textOf(const char *text) {
    return text ? text : "";
}

/* print(s): the string and a line end, through the C library's buffering of
 * stdout, which exit (and so a return from main) flushes. */
void vorn_print(const char *text) {
    fputs(textOf(text), stdout);
    putchar('\n');
}

/* left + right */
const char *vorn_concat(const char *left, const char *right) {
    left = textOf(left);
    right = textOf(right);
    size_t leftLength = strlen(left);
    size_t rightLength = strlen(right);
    if (leftLength > SIZE_MAX - 1 - rightLength)
        failWith("Runtime error: out of memory\n");
    char *result = allocate(leftLength + rightLength + 1);
    memcpy(result, left, leftLength);
    memcpy(result + leftLength, right, rightLength + 1);
    return result;
}

/* inttostring v: decimal, the most negative value included. */
const char *vorn_inttostring(int64_t value) {
    char text[24];
    char *start = text + sizeof text;
    uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
    do {
        *--start = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--start = '-';
    return copyText(start, (size_t)(text + sizeof text - start));
}

/* chartostring c: the one byte of the low 8 bits; the value arrives whole. */
const char *vorn_chartostring(int64_t value) {
    char byte = (char)(unsigned char)((uint64_t)value & 0xFF);
    return copyText(&byte, 1);
}

/* booltostring b */
const char *vorn_booltostring(int64_t value) {
    return value ? copyText("true", 4) : copyText("false", 5);
}

/* ---- doubles, printed as Python's repr prints a float ---- */

/* d.ddd x 10^exponent, the digits without point or sign. */
typedef struct {
    char digits[18];
    int count;
    int exponent;
} Decimal;

static int readsBack(const Decimal *decimal, double value) {
    char text[40];
    snprintf(text, sizeof text, "%c.%.*se%d", decimal->digits[0], decimal->count - 1,
             decimal->digits + 1, decimal->exponent);
    return strtod(text, NULL) == value;
}

/* The correctly rounded decimal of `count` significant digits. */
static Decimal nearestDecimal(double value, int count) {
    char text[40];
    snprintf(text, sizeof text, "%.*e", count - 1, value);
    Decimal decimal = {{0}, 0, 0};
    const char *cursor = text;
    for (; *cursor != 'e'; cursor++)
        if (*cursor != '.')
            decimal.digits[decimal.count++] = *cursor;
    decimal.exponent = atoi(cursor + 1);
    return decimal;
}

/* The next decimal of the same length above: 1.99 -> 2.00, 9.99 -> 1.00e+1. */
static Decimal stepUp(Decimal decimal) {
    int position = decimal.count - 1;
    while (position >= 0 && decimal.digits[position] == '9')
        decimal.digits[position--] = '0';
    if (position >= 0) {
        decimal.digits[position]++;
    } else {
        decimal.digits[0] = '1';
        decimal.exponent++;
    }
    return decimal;
}

/* The next decimal of the same length below: 2.00 -> 1.99, 1.00 -> 9.99e-1. */
static Decimal stepDown(Decimal decimal) {
    int position = decimal.count - 1;
    while (position >= 0 && decimal.digits[position] == '0')
        decimal.digits[position--] = '9';
    decimal.digits[position]--;
    if (decimal.digits[0] == '0') {
        memset(decimal.digits, '9', (size_t)decimal.count);
        decimal.exponent--;
    }
    return decimal;
}

static int isPowerOfTwo(double value) {
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    return (bits & 0xFFFFFFFFFFFFFULL) == 0;
}

/* A decimal of `count` digits that reads back as value, the nearest one if
 * there are two. The doubles around value are equally far away except at a
 * power of two, where the one below is nearer; only there can a decimal
 * read back when the correctly rounded one does not, so only there are the
 * decimals on either side tried. */
static int findDecimal(double value, int count, Decimal *found) {
    Decimal candidates[3];
    int tried = isPowerOfTwo(value) ? 3 : 1;
    candidates[0] = nearestDecimal(value, count);
    candidates[1] = stepUp(candidates[0]);
    candidates[2] = stepDown(candidates[0]);
    for (int i = 0; i < tried; i++) {
        if (readsBack(&candidates[i], value)) {
            *found = candidates[i];
            return 1;
        }
    }
    return 0;
}

/* The shortest decimal that reads back as value. If one of n digits does, so
 * does one of n + 1, so the length is found by bisection; 17 always do. */
static Decimal shortestDecimal(double value) {
    Decimal decimal = nearestDecimal(value, 17);
    int shortest = 1;
    int longest = 17;
    while (shortest < longest) {
        int middle = (shortest + longest) / 2;
        Decimal candidate;
        if (findDecimal(value, middle, &candidate)) {
            decimal = candidate;
            longest = middle;
        } else {
            shortest = middle + 1;
        }
    }
    if (decimal.count != shortest)
        findDecimal(value, shortest, &decimal);
    while (decimal.count > 1 && decimal.digits[decimal.count - 1] == '0')
        decimal.count--;
    return decimal;
}

/* Scientific when the exponent is below -4 or at least 16 (1e+16, 1.5e-05);
 * fixed otherwise, always with a digit after the point (100.0, 0.001). */
static size_t layoutDecimal(const Decimal *decimal, char *text) {
    size_t length = 0;
    if (decimal->exponent < -4 || decimal->exponent >= 16) {
        text[length++] = decimal->digits[0];
        if (decimal->count > 1) {
            text[length++] = '.';
            memcpy(text + length, decimal->digits + 1, (size_t)decimal->count - 1);
            length += (size_t)decimal->count - 1;
        }
        int exponent = decimal->exponent;
        length += (size_t)sprintf(text + length, "e%c%02d", exponent < 0 ? '-' : '+',
                                  exponent < 0 ? -exponent : exponent);
        return length;
    }
    if (decimal->exponent < 0) {
        text[length++] = '0';
        text[length++] = '.';
        for (int zero = 1; zero < -decimal->exponent; zero++)
            text[length++] = '0';
        memcpy(text + length, decimal->digits, (size_t)decimal->count);
        return length + (size_t)decimal->count;
    }
    int integerDigits = decimal->exponent + 1;
    for (int position = 0; position < integerDigits; position++)
        text[length++] = position < decimal->count ? decimal->digits[position] : '0';
    text[length++] = '.';
    if (decimal->count <= integerDigits) {
        text[length++] = '0';
        return length;
    }
    memcpy(text + length, decimal->digits + integerDigits,
           (size_t)(decimal->count - integerDigits));
    return length + (size_t)(decimal->count - integerDigits);
}

/* doubletostring d */
const char *vorn_doubletostring(double value) {
    if (value != value)
        return copyText("nan", 3);
    int negative = signbit(value) != 0;
    if (value == 0.0)
        return negative ? copyText("-0.0", 4) : copyText("0.0", 3);
    if (isinf(value))
        return negative ? copyText("-inf", 4) : copyText("inf", 3);
    char text[48];
    size_t length = 0;
    if (negative)
        text[length++] = '-';
    Decimal decimal = shortestDecimal(negative ? -value : value);
    length += layoutDecimal(&decimal, text + length);
    return copyText(text, length);
}

/* ---- runtime errors ---- */

/* Every module names its source (vorn.source) and lists the instructions
 * that may trap with their lines (vorn.traps: a count, then per site its
 * address relative to the entry and its line). Weak, so that the runtime
 * links without a module too; errors then carry no location. */
extern const char vornSource[] __asm__("vorn.source") __attribute__((weak, visibility("hidden")));
extern const int32_t vornTraps[] __asm__("vorn.traps") __attribute__((weak, visibility("hidden")));

/* "Runtime error in prog.vn at line 7: " + what, as the compiler names
 * the file in its own diagnostics; without a line, "Runtime error: ". */
static _Noreturn void failAt(int64_t line, const char *what) {
    fflush(stdout);
    if (vornSource && line > 0) {
        char at[40];
        snprintf(at, sizeof at, " at line %lld: ", (long long)line);
        writeError("Runtime error in ");
        writeError(vornSource);
        writeError(at);
    } else {
        writeError("Runtime error: ");
    }
    writeError(what);
    writeError("\n");
    _exit(1);
}

/* Called by the generated code when an index fails its bounds check. */
_Noreturn void vorn_index_error(int64_t index, int64_t length, int64_t line) {
    char what[96];
    snprintf(what, sizeof what, "array index %lld out of bounds for length %lld",
             (long long)index, (long long)length);
    failAt(line, what);
}

/* The line of the trap site at `address`, or 0. */
static int64_t trapLine(uintptr_t address) {
    if (!vornTraps)
        return 0;
    for (int32_t site = 0; site < vornTraps[0]; site++) {
        const int32_t *entry = vornTraps + 1 + 2 * site;
        if ((uintptr_t)entry + (uintptr_t)(intptr_t)entry[0] == address)
            return entry[1];
    }
    return 0;
}

/* idivq traps on a zero divisor (the generated code never divides the most
 * negative value by -1); nothing else in it raises SIGFPE. */
static void onDivisionFault(int signal, siginfo_t *info, void *context) {
    (void)signal;
    (void)info;
    const ucontext_t *interrupted = context;
    failAt(trapLine((uintptr_t)interrupted->uc_mcontext.gregs[REG_RIP]), "division by zero");
}

/* The handler runs on its own stack: the thread's stack is exhausted. */
enum { ALTERNATE_STACK_SIZE = 1 << 16, BELOW_STACK_POINTER = 1 << 16 };

static char alternateStack[ALTERNATE_STACK_SIZE];
static uintptr_t stackTop;

/* A fault just below the stack pointer, or between it and the top of the
 * stack, is the stack running out. Any other fault is a real crash: the
 * default action is restored and the faulting instruction runs again. */
static void onSegmentationFault(int signal, siginfo_t *info, void *context) {
    const ucontext_t *interrupted = context;
    uintptr_t stackPointer = (uintptr_t)interrupted->uc_mcontext.gregs[REG_RSP];
    uintptr_t address = (uintptr_t)info->si_addr;
    if (address + BELOW_STACK_POINTER >= stackPointer && address < stackTop)
        failWith("Runtime error: stack overflow\n");
    struct sigaction original;
    memset(&original, 0, sizeof original);
    original.sa_handler = SIG_DFL;
    sigemptyset(&original.sa_mask);
    sigaction(signal, &original, NULL);
}

static void installHandler(int signal, void (*handler)(int, siginfo_t *, void *)) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, NULL);
}

/* Runs before main. The constructor's own frame lies a little below main's;
 * the margin covers main's frame and what lies above it. */
__attribute__((constructor)) static void installFaultHandlers(void) {
    char marker;
    stackTop = (uintptr_t)&marker + (1 << 20);
    stack_t alternate;
    memset(&alternate, 0, sizeof alternate);
    alternate.ss_sp = alternateStack;
    alternate.ss_size = sizeof alternateStack;
    sigaltstack(&alternate, NULL);
    installHandler(SIGFPE, onDivisionFault);
    installHandler(SIGSEGV, onSegmentationFault);
}
