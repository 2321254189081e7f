/* Checks the runtime entry points through the same object user programs link.
 * The conversions are checked against tables and against the independent
 * formatting of the twin header; what ends the program (printing at exit,
 * the fault handlers, the index error, running out of memory) is checked in
 * forked children. */
#define _GNU_SOURCE
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../../programs/vorn_twin.h"

/* Each expectation adds to one of two counters and returns, so a failed check is printed and the
   run goes on; main turns the failure count into the exit status. Conversions and concatenation
   are called in this process. Whatever ends or limits a process runs in a fork whose output goes
   to temporary files, which collect reads back once the child is gone. A child's copies of the
   counters vanish with it, so checks are made in the parent, on a ChildResult. */
void vorn_print(const char *text);
const char *vorn_concat(const char *left, const char *right);
const char *vorn_inttostring(int64_t value);
const char *vorn_chartostring(int64_t value);
const char *vorn_booltostring(int64_t value);
const char *vorn_doubletostring(double value);
_Noreturn void vorn_index_error(int64_t index, int64_t length, int64_t line);

/* Raised only by expectTrue and expectText. A check made inside a forked child would change that
   child's copy and never reach the totals main prints. */
static int passed;
static int failed;

static void expectTrue(int condition, const char *what) {
    if (condition) {
        passed++;
        return;
    }
    failed++;
    printf("FAIL %s\n", what);
}

/* Compares bytes up to the first NUL, so neither text may be null. A wrong result is shown beside
   the expected one, which expectTrue cannot do. */
static void expectText(const char *actual, const char *expected, const char *what) {
    if (strcmp(actual, expected) == 0) {
        passed++;
        return;
    }
    failed++;
    printf("FAIL %s: got \"%s\", expected \"%s\"\n", what, actual, expected);
}

/* ---- conversions ---- */

static void testIntegers(void) {
    /* The rows sit at the edges where a conversion goes wrong: 2147483648 would turn negative if
       cut to 32 bits, and INT64_MIN has no positive counterpart in int64_t, so negating it before
       taking digits would overflow. */
    static const struct {
        int64_t value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {10, "10"},
        {-1000000, "-1000000"},
        {2147483647, "2147483647"},
        {2147483648LL, "2147483648"},
        {INT64_MAX, "9223372036854775807"},
        {INT64_MIN, "-9223372036854775808"},
        {INT64_MIN + 1, "-9223372036854775807"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++)
        expectText(vorn_inttostring(cases[i].value), cases[i].text, "inttostring");
}

static void testCharactersAndBooleans(void) {
    /* Only the low byte counts: 256 + 'A' is 321 and leaves 65, 300 leaves 44, the comma, and -191
       is 65 modulo 256. Zero gives the empty text, because its byte is the terminator itself. */
    static const struct {
        int64_t value;
        const char *text;
    } characters[] = {
        {'A', "A"},
        {'~', "~"},
        {'\n', "\n"},
        {255, "\xff"},
        {256 + 'A', "A"},
        {300, ","},
        {-191, "A"},
        {INT64_MIN + 'z', "z"},
        {0, ""},
    };
    for (size_t i = 0; i < sizeof characters / sizeof characters[0]; i++)
        expectText(vorn_chartostring(characters[i].value), characters[i].text, "chartostring");
    expectText(vorn_booltostring(1), "true", "booltostring 1");
    expectText(vorn_booltostring(0), "false", "booltostring 0");
}

/* Copies the bits unchanged, where a cast would convert the number. This reaches NaNs and other
   patterns that have no literal, and memcpy avoids reading one type through a pointer to another. */
static double fromBits(uint64_t bits) {
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

static void testDoubles(void) {
    /* The expected texts use just enough digits to read back as the same double, and always show a
       point, an exponent or a word. Fixed notation runs from 1e-4 to just under 1e16; outside that
       an exponent appears. 9007199254740993.0 is 2^53 + 1, which no double holds, so the literal
       itself already rounds to ...992. */
    static const struct {
        double value;
        const char *text;
    } cases[] = {
        {2.0, "2.0"},
        {100.0, "100.0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {-2.5, "-2.5"},
        {3.141592653589793, "3.141592653589793"},
        {1e16, "1e+16"},
        {1.5e16, "1.5e+16"},
        {9999999999999998.0, "9999999999999998.0"},
        {123456789012345.6, "123456789012345.6"},
        {1e15, "1000000000000000.0"},
        {1e-4, "0.0001"},
        {0.00012345, "0.00012345"},
        {1e-5, "1e-05"},
        {1.25e-7, "1.25e-07"},
        {1e100, "1e+100"},
        {1e22, "1e+22"},
        {1e23, "1e+23"},
        {9007199254740993.0, "9007199254740992.0"},
        {9223372036854775808.0, "9.223372036854776e+18"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {5e-324, "5e-324"},
        {-5e-324, "-5e-324"},
        /* Powers of two where the nearest rounding is not the answer. */
        {0x1p-1017, "7.120236347223045e-307"},
        {0x1p89, "6.189700196426902e+26"},
        {0x1p976, "6.386688990511104e+293"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0 / 0.0, "inf"},
        {-1.0 / 0.0, "-inf"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++)
        expectText(vorn_doubletostring(cases[i].value), cases[i].text, "doubletostring");
    /* The second pattern has the sign bit and another payload bit set; neither may show in the
       text. */
    expectText(vorn_doubletostring(fromBits(0x7ff8000000000000ULL)), "nan", "doubletostring nan");
    expectText(vorn_doubletostring(fromBits(0xfff8000000000001ULL)), "nan", "doubletostring -nan");
}

/* Random bit patterns: every result must read back as the same double and
 * agree with the twin header's formatting, written apart from the runtime. */
static void testDoublesAgreeWithTwin(void) {
    /* A fixed seed makes every run try the same values. It must not be zero, since the shifts and
       xors below would then give zero for ever. */
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    int mismatches = 0;
    for (int i = 0; i < 50000; i++) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        /* Odd rounds take the raw bits, so any exponent can occur, infinities and NaNs included.
           Even rounds keep 52 random fraction bits under the exponent of 2.0, which gives ordinary
           values from 2 up to but not including 4. */
        double value = fromBits(i % 2 ? state : (state >> 12) | 0x4000000000000000ULL);
        /* Only a NaN differs from itself. It has to be skipped because the read-back comparison
           below could never hold for it. */
        if (value != value)
            continue;
        const char *text = vorn_doubletostring(value);
        const char *twin = twin_double(value);
        int readsBack = strtod(text, NULL) == value;
        /* The counter moves only on a mismatch, and only the first five are printed. All rounds
           together count as one check. */
        if ((strcmp(text, twin) != 0 || !readsBack) && mismatches++ < 5)
            printf("  bits %016llx: runtime \"%s\", twin \"%s\"\n", (unsigned long long)state, text,
                   twin);
    }
    expectTrue(mismatches == 0, "doubletostring agrees with the twin and reads back");
}

/* ---- strings ---- */

static void testConcat(void) {
    static const struct {
        const char *left;
        const char *right;
        const char *joined;
    } cases[] = {
        {"ab", "cd", "abcd"},
        {"", "x", "x"},
        {"x", "", "x"},
        {"", "", ""},
        {"tab\tand\nline", " end", "tab\tand\nline end"},
        /* A string slot nothing has written yet holds a null pointer. */
        {NULL, "x", "x"},
        {"x", NULL, "x"},
        {NULL, NULL, ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        const char *result = vorn_concat(cases[i].left, cases[i].right);
        expectText(result, cases[i].joined, "concat");
        /* Holds even when one side is empty: returning the other operand as it stands would give
           the right text but fail here. For two nulls it also demands a result that is not null. */
        expectTrue(result != cases[i].left && result != cases[i].right, "concat gives a new string");
    }
}

/* Results live until exit: many small strings spread over several chunks
 * and a few large ones must all keep their contents. */
static void testStringsStayValid(void) {
    /* An enum constant because a static array in C needs a constant size. The array is static to
       keep 200000 pointers, 1.6 MB at eight bytes each, off the stack. */
    enum { COUNT = 200000 };
    static const char *texts[COUNT];
    /* All strings are made before any is compared, so storage handed out twice would show up as
       changed text in an earlier one. */
    for (int i = 0; i < COUNT; i++)
        texts[i] = vorn_inttostring(i * 7919LL);
    const char *large = "0123456789abcdef";
    /* Eighteen doublings of 16 bytes end at 16 * 2^18 = 4194304 characters, and each step reads
       the result of the one before. */
    for (int doubling = 0; doubling < 18; doubling++)
        large = vorn_concat(large, large);
    /* Made after the big strings to show that small allocations still work once large ones have
       come between. */
    const char *after = vorn_concat("after", "wards");
    int intact = 1;
    for (int i = 0; i < COUNT && intact; i++) {
        char expected[32];
        snprintf(expected, sizeof expected, "%lld", i * 7919LL);
        intact = strcmp(texts[i], expected) == 0;
    }
    expectTrue(intact, "small strings keep their contents");
    size_t length = strlen(large);
    expectTrue(length == 16u << 18, "large string has its full length");
    expectTrue(memcmp(large + length - 16, "0123456789abcdef", 16) == 0, "large string ends intact");
    expectText(after, "afterwards", "string after a large one");
}

/* ---- children ---- */

typedef struct {
    /* Both texts end in NUL and hold at most 4095 bytes; longer output is cut by readAll. */
    char out[4096];
    char err[4096];
    int exitStatus; /* -1 when killed by a signal */
    /* Zero when the child exited by itself. */
    int signal;
} ChildResult;

/* The child wrote through a descriptor sharing this file's offset, so reading must first go back
   to the start. One byte is kept free for the terminator. Closing the file also deletes it, as it
   came from tmpfile. */
static void readAll(FILE *file, char *buffer, size_t size) {
    rewind(file);
    size_t length = fread(buffer, 1, size - 1, file);
    buffer[length] = '\0';
    fclose(file);
}

/* Waits for the child before reading, so the files hold all it wrote. Both files are closed here
   and must not be used by the caller afterwards. */
static void collect(pid_t child, FILE *out, FILE *err, ChildResult *result) {
    int status = 0;
    /* A signal can interrupt the wait, which is then started again. */
    while (waitpid(child, &status, 0) < 0)
        ;
    result->exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result->signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    readAll(out, result->out, sizeof result->out);
    readAll(err, result->err, sizeof result->err);
}

/* Runs body in a child with stdout and stderr captured. stdout is fully
 * buffered there, as it is when a program writes to a pipe or a file. */
static void runChild(void (*body)(int64_t), int64_t argument, ChildResult *result) {
    FILE *out = tmpfile();
    FILE *err = tmpfile();
    /* Text still buffered at the fork would be copied into the child and flushed there into the
       captured output, ahead of what the body prints. */
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        /* Some bodies crash on purpose; a zero limit keeps them from leaving core files. */
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        /* A child that hangs is killed by SIGALRM after 20 seconds, which collect reports as exit
           status -1 with that signal. */
        alarm(20);
        dup2(fileno(out), STDOUT_FILENO);
        dup2(fileno(err), STDERR_FILENO);
        setvbuf(stdout, NULL, _IOFBF, BUFSIZ);
        body(argument);
        /* Reached when the body returns. Without it the child would go on into the parent's
           remaining tests. */
        exit(0);
    }
    collect(child, out, err, result);
}

/* Makes three checks. The last label carries the status and signal actually seen, so a failure
   tells a crash from a wrong exit code. */
static void expectChild(const ChildResult *result, const char *out, const char *err, int status,
                        const char *what) {
    char label[160];
    snprintf(label, sizeof label, "%s: stdout", what);
    expectText(result->out, out, label);
    snprintf(label, sizeof label, "%s: stderr", what);
    expectText(result->err, err, label);
    snprintf(label, sizeof label, "%s: exit status %d (got %d, signal %d)", what, status,
             result->exitStatus, result->signal);
    expectTrue(result->exitStatus == status, label);
}

static void printLinesThenExit(int64_t status) {
    vorn_print("first");
    vorn_print("");
    vorn_print(NULL);
    vorn_print("third line");
    exit((int)status);
}

/* Four prints give four line ends, the empty and the null text each giving a blank line. Status 3
   cannot be confused with runChild's 0 or the 1 of a runtime error. */
static void testPrintingSurvivesExit(void) {
    ChildResult result;
    runChild(printLinesThenExit, 3, &result);
    expectChild(&result, "first\n\n\nthird line\n", "", 3, "print then exit");
}

/* The child re-runs this program, which prints and returns from main. */
static void testPrintingSurvivesReturn(void) {
    /* runChild does not fit here because its children leave through exit and never return from
       main. */
    FILE *out = tmpfile();
    FILE *err = tmpfile();
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        dup2(fileno(out), STDOUT_FILENO);
        dup2(fileno(err), STDERR_FILENO);
        /* The captured descriptors survive the exec, while the parent's memory does not. The extra
           argument sends main down its short branch. */
        execl("/proc/self/exe", "runtime_unit_tests", "--print-and-return", (char *)NULL);
        /* Reached only if the exec fails. _exit skips the exit handlers and buffers inherited from
           the parent, and 127 fails the check for status 0. */
        _exit(127);
    }
    ChildResult result;
    collect(child, out, err, &result);
    expectChild(&result, "kept\nafter return\n", "", 0, "print then return from main");
}

/* What a compiled module hands the runtime: its source's name, and its trap
 * sites with their lines, here the one idivq of divide on line 9. */
__asm__(".pushsection .rodata\n"
        ".globl vorn.source\n.hidden vorn.source\nvorn.source:\n.string \"prog.vn\"\n"
        ".p2align 2\n.globl vorn.traps\n.hidden vorn.traps\nvorn.traps:\n"
        ".long 1\n.long .Ltest_trap - .\n.long 9\n"
        ".popsection\n");

/* One copy only: the trap site's label must be defined once. */
#ifdef __clang__
#define ONE_COPY __attribute__((noinline))
#else
/* GCC may also clone a function for constant arguments, which noinline alone does not prevent. */
#define ONE_COPY __attribute__((noinline, noclone))
#endif
/* cqto widens the dividend into rdx:rax and idivq leaves the quotient in rax. The label stands
   directly before idivq because a divide fault reports the address of that instruction, which must
   match the entry in vorn.traps. */
ONE_COPY static int64_t divide(int64_t dividend, int64_t divisor) {
    int64_t quotient;
    /* Listing rdx as clobbered also keeps the divisor out of it; cqto would otherwise overwrite
       the divisor before idivq reads it. */
    __asm__ volatile("cqto\n.Ltest_trap:\n\tidivq %2"
                     : "=a"(quotient)
                     : "a"(dividend), "r"(divisor)
                     : "rdx");
    return quotient;
}

/* The first division, 7 / 2, shows that the trap site works normally and leaves a line that must
   outlive the fault. INT64_MIN is divided by -1, since 2^63 does not fit in the quotient; other
   dividends are divided by 0. The processor raises the same fault for both, hence one message. */
static void printThenDivide(int64_t dividend) {
    vorn_print(vorn_inttostring(divide(7, 2)));
    vorn_print(vorn_inttostring(divide(dividend, dividend == INT64_MIN ? -1 : 0)));
    vorn_print("not reached");
}

static void testDivisionFault(void) {
    static const struct {
        int64_t dividend;
        const char *what;
    } cases[] = {{5, "division by zero"}, {0, "zero by zero"}, {INT64_MIN, "most negative by -1"}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        ChildResult result;
        runChild(printThenDivide, cases[i].dividend, &result);
        expectChild(&result, "3\n", "Runtime error in prog.vn at line 9: division by zero\n", 1,
                    cases[i].what);
    }
}

/* Volatile, so the compiler must read it on each call and cannot take the recursion to be endless. */
static volatile int keepRecursing = 1;

/* Adding frame[0] after the inner call keeps this from becoming a loop, and the volatile array
   makes each level use at least 512 bytes: 8 MiB is gone in fewer than 16384 levels. */
static int recurse(int depth) {
    volatile char frame[512];
    frame[0] = (char)depth;
    if (!keepRecursing)
        return frame[0];
    return recurse(depth + 1) + frame[0];
}

static void printThenOverflow(int64_t unused) {
    (void)unused;
    /* Fixes the depth at 8 MiB, so the overflow comes soon even where the inherited limit is
       larger. */
    struct rlimit stack = {8 << 20, 8 << 20};
    setrlimit(RLIMIT_STACK, &stack);
    vorn_print("deep");
    recurse(0);
}

/* A fault that is not the stack running out still crashes as itself. */
static void writeThroughBadPointer(int64_t address) {
    vorn_print("lost");
    *(volatile int64_t *)(uintptr_t)address = 1;
}

static void testSegmentationFaults(void) {
    ChildResult result;
    runChild(printThenOverflow, 0, &result);
    expectChild(&result, "deep\n", "Runtime error: stack overflow\n", 1, "stack overflow");
    runChild(writeThroughBadPointer, 16, &result);
    /* Standard output is left out of this check: only the signal and the silence on stderr matter. */
    expectTrue(result.signal == SIGSEGV && result.err[0] == '\0', "null write dies with SIGSEGV");
}

/* Line 0 (unknown) leaves the location out. */
static void printThenIndexError(int64_t index) {
    vorn_print("before");
    vorn_index_error(index, 4, 0);
}

/* Index and length are fixed and the line varies, the reverse of the function above. A known line
   also brings in the name stored at vorn.source. */
static void printThenLocatedIndexError(int64_t line) {
    vorn_print("before");
    vorn_index_error(5, 3, line);
}

static void testIndexError(void) {
    static const struct {
        int64_t index;
        const char *message;
    } cases[] = {
        {4, "Runtime error: array index 4 out of bounds for length 4\n"},
        {-1, "Runtime error: array index -1 out of bounds for length 4\n"},
        {INT64_MIN, "Runtime error: array index -9223372036854775808 out of bounds for length 4\n"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        ChildResult result;
        runChild(printThenIndexError, cases[i].index, &result);
        expectChild(&result, "before\n", cases[i].message, 1, "index error");
    }
    ChildResult located;
    runChild(printThenLocatedIndexError, 7, &located);
    expectChild(&located, "before\n",
                "Runtime error in prog.vn at line 7: array index 5 out of bounds for length 3\n", 1,
                "index error with its line");
}

static void concatUntilMemoryRunsOut(int64_t unused) {
    (void)unused;
    /* Limits the child's whole address space to 256 MiB. The text doubles from 16 bytes, so the
       24th doubling alone would need all of it and the loop must end by then. */
    struct rlimit memory = {256 << 20, 256 << 20};
    setrlimit(RLIMIT_AS, &memory);
    vorn_print("growing");
    const char *text = "0123456789abcdef";
    for (;;)
        text = vorn_concat(text, text);
}

static void testOutOfMemory(void) {
    ChildResult result;
    runChild(concatUntilMemoryRunsOut, 0, &result);
    expectChild(&result, "growing\n", "Runtime error: out of memory\n", 1, "out of memory");
}

/* Strings handed in may be read-only: no entry point may write through one. */
static void useReadOnlyInputs(int64_t unused) {
    (void)unused;
    /* Protection works on whole pages, so the text gets a page of its own, filled before it is
       made read-only. A write through it then kills the child, and the expected status 0 is
       missed. */
    long pageSize = sysconf(_SC_PAGESIZE);
    char *page = mmap(NULL, (size_t)pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    strcpy(page, "read-only");
    mprotect(page, (size_t)pageSize, PROT_READ);
    vorn_print(page);
    vorn_print(vorn_concat(page, page));
    vorn_print(vorn_concat("", page));
}

static void testReadOnlyInputs(void) {
    ChildResult result;
    runChild(useReadOnlyInputs, 0, &result);
    expectChild(&result, "read-only\nread-onlyread-only\nread-only\n", "", 0, "read-only inputs");
}

int main(int argc, char **argv) {
    /* Must come before the tests: the re-run program would otherwise run them all again and start
       itself once more. */
    if (argc == 2 && strcmp(argv[1], "--print-and-return") == 0) {
        vorn_print("kept");
        vorn_print("after return");
        return 0;
    }
    testIntegers();
    testCharactersAndBooleans();
    testDoubles();
    testDoublesAgreeWithTwin();
    testConcat();
    testStringsStayValid();
    testPrintingSurvivesExit();
    testPrintingSurvivesReturn();
    testDivisionFault();
    testSegmentationFaults();
    testIndexError();
    testOutOfMemory();
    testReadOnlyInputs();
    printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
