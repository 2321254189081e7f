// The tail recursion pass on small functions named f: the loops it makes,
// and the functions it must leave alone.
#include "optimizerFixture.h"

namespace {

using namespace Optimizer;

TEST(TailRecursion, ATailCallCopiesItsArgumentsThroughFreshNames) {
    // Swapping a and b must read both before writing either.
    EXPECT_EQ(afterPass(removeTailRecursion, R"(
B1:
    param int a
    param int b

    _t0 = a == 0
    if _t0 goto B2
    arg b
    arg a
    _t1 = call f, 2
    return _t1

B2:
    return b
)"),
              R"(B1:
    param int a
    param int b

B3:
    _t0 = a == 0
    if _t0 goto B2
    _tr0 = b
    _tr1 = a
    a = _tr0
    b = _tr1
    goto B3

B2:
    return b

)");
}

TEST(TailRecursion, AnIntegerSumAccumulatesAndEveryReturnAddsIt) {
    // fib: the second call becomes the loop, whose test now jumps out to
    // the return at the end; the first call tests fib's entry condition on
    // its argument and jumps past itself where that fails.
    EXPECT_EQ(afterPass(removeTailRecursion, R"(
B1:
    param int n

    _t0 = n >= 2
    if _t0 goto B2
    return n

B2:
    _t1 = n - 1
    arg _t1
    _t2 = call f, 1
    _t3 = n - 2
    arg _t3
    _t4 = call f, 1
    _t5 = _t2 + _t4
    return _t5
)"),
              R"(B1:
    param int n

    _tr0 = 0

B3:
    _t0 = n < 2
    if _t0 goto B4

B2:
    _t1 = n - 1
    _tr3 = _t1 < 2
    if _tr3 goto B6
    arg _t1
    _t2 = call f, 1

B5:
    _t3 = n - 2
    _tr1 = _t3
    n = _tr1
    _tr0 = _tr0 + _t2
    goto B3

B4:
    _tr2 = _tr0 + n
    return _tr2

B6:
    _t2 = _t1
    goto B5

)");
}

// A self call the loop keeps tests the entry condition on its arguments
// first, as above; not where the way to the early return has an effect (a
// call, a division that may trap) or the return does not follow the test.
TEST(TailRecursion, TheEntryTestIsCopiedOnlyWhereItIsPure) {
    const std::vector<std::string> untested = {
        R"(B1:
    param int n

    arg n
    call print, 1
    _t0 = n >= 2
    if _t0 goto B2
    return n

B2:
    arg n
    _t1 = call f, 1
    arg n
    _t2 = call f, 1
    _t3 = _t1 + _t2
    return _t3

)",
        R"(B1:
    param int n

    _t0 = 2 / n
    if _t0 goto B2
    return n

B2:
    arg n
    _t1 = call f, 1
    arg n
    _t2 = call f, 1
    _t3 = _t1 + _t2
    return _t3

)",
        R"(B1:
    param int n

    _t0 = n >= 2
    if _t0 goto B2
    x = n
    return x

B2:
    arg n
    _t1 = call f, 1
    arg n
    _t2 = call f, 1
    _t3 = _t1 + _t2
    return _t3

)"};
    for (const std::string& text : untested) {
        const std::string after = afterPass(removeTailRecursion, text);
        EXPECT_NE(after, text);
        EXPECT_EQ(after.find("_t1 = n"), std::string::npos) << after;
    }
}

// In the product the accumulated n is read before n changes.
TEST(TailRecursion, AProductStartsAtOneAndAVoidCallBecomesAJump) {
    EXPECT_EQ(afterPass(removeTailRecursion, R"(
B1:
    param int n

    _t0 = n > 1
    if _t0 goto B2
    return 1

B2:
    _t1 = n - 1
    arg _t1
    _t2 = call f, 1
    _t3 = n * _t2
    return _t3
)"),
              R"(B1:
    param int n

    _tr0 = 1

B3:
    _t0 = n <= 1
    if _t0 goto B4

B2:
    _t1 = n - 1
    _tr1 = _t1
    _tr0 = _tr0 * n
    n = _tr1
    goto B3

B4:
    _tr2 = _tr0 * 1
    return _tr2

)");
    EXPECT_EQ(afterPass(removeTailRecursion, R"(
B1:
    param int n

    arg n
    call print, 1
    _t0 = n - 1
    arg _t0
    call f, 1
    return
)"),
              R"(B1:
    param int n

B2:
    arg n
    call print, 1
    _t0 = n - 1
    _tr0 = _t0
    n = _tr0
    goto B2

)");
}

// Each function must come out as it went in.
TEST(TailRecursion, LeavesAloneWhatALoopWouldChange) {
    const std::vector<std::string> unchanged = {
        // Not proven integers: a string or double + would not regroup.
        R"(B1:
    param string s

    arg s
    _t0 = call f, 1
    _t1 = s + _t0
    return _t1

)",
        // Something after the call besides the accumulation.
        R"(B1:
    param int n

    arg n
    _t0 = call f, 1
    _t1 = _t0 + 1
    _t2 = n + _t1
    return _t2

)",
        // y may be read before it is written: it starts at zero each call.
        R"(B1:
    param int n

    if n goto B2
    y = 5

B2:
    _t0 = inttostring y
    arg _t0
    call print, 1
    arg n
    call f, 1
    return

)",
        // y is read before the same block writes it.
        R"(B1:
    param int n

    _t0 = y + n
    y = _t0
    arg y
    _t1 = call f, 1
    return _t1

)",
        // Elements start at zero in every call.
        R"(B1:
    param int n

    a[0] = n
    arg n
    _t0 = call f, 1
    return _t0

)",
        // Another function's call, and a call with the wrong argument count.
        R"(B1:
    param int n

    arg n
    _t0 = call g, 1
    return _t0

B2:
    _t1 = call f, 0
    return _t1

)",
        // A subtraction: it does not regroup.
        R"(B1:
    param int n

    arg n
    _t0 = call f, 1
    _t1 = n - _t0
    return _t1

)",
    };
    for (const std::string& text : unchanged) {
        EXPECT_EQ(afterPass(removeTailRecursion, text), text);
    }
}

TEST(TailRecursion, ThePipelineLeavesATightLoop) {
    EXPECT_EQ(optimized(R"(
B1:
    param int n
    param int total

    _t0 = n != 0
    if _t0 goto B2
    return total

B2:
    _t1 = n - 1
    _t2 = total + n
    arg _t1
    arg _t2
    _t3 = call f, 2
    return _t3
)"),
              R"(B1:
    param int n
    param int total

B3:
    _t0 = n == 0
    if _t0 goto B4
    _t1 = n - 1
    _t2 = total + n
    n = _t1
    total = _t2
    goto B3

B4:
    return total

)");
}

} // namespace
