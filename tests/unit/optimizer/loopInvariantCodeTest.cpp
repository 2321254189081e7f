// Loop-invariant code motion on small functions written as IR text.
#include "optimizerFixture.h"

namespace {

using namespace Optimizer;

// The lowering's while loop: the test at the top of the header, the body
// after it in the same block. What moves runs even when the loop runs zero
// times, so only what cannot trap moves; the value used only on the path
// through the if stays.
TEST(LoopInvariantCode, MovesInvariantsOfEveryIterationIntoTheBlockBefore) {
    EXPECT_EQ(afterPass(hoistLoopInvariants, R"(
B1:
    param int n
    param int k
    s = 0
    i = 0

B2:
    _t0 = i >= n
    if _t0 goto B4
    _t1 = k * 3
    _t2 = _t1 + 1
    _t3 = s + _t2
    s = _t3
    _t4 = s <= 100
    if _t4 goto B5
    _t5 = k * 7
    s = _t5

B5:
    _t6 = i + 1
    i = _t6
    goto B2

B4:
    return s
)"),
              R"(B1:
    param int n
    param int k
    s = 0
    i = 0
    _t1 = k * 3
    _t2 = _t1 + 1

B2:
    _t0 = i >= n
    if _t0 goto B4
    _t3 = s + _t2
    s = _t3
    _t4 = s <= 100
    if _t4 goto B5
    _t5 = k * 7
    s = _t5

B5:
    _t6 = i + 1
    i = _t6
    goto B2

B4:
    return s

)");
}

// The inner loop's invariants go to the block before it; what the outer
// loop does not change either moves on out of both.
TEST(LoopInvariantCode, NestedLoopsMoveEachValueAsFarOutAsItStaysTheSame) {
    EXPECT_EQ(afterPass(hoistLoopInvariants, R"(
B1:
    param int n
    i = 0

B2:
    j = 0

B3:
    _t0 = n * 2
    _t1 = i * 3
    _t2 = j + _t0
    _t3 = _t2 + _t1
    j = _t3
    _t4 = j < 100
    if _t4 goto B3

B4:
    _t5 = i + 1
    i = _t5
    _t6 = i < n
    if _t6 goto B2
    return j
)"),
              R"(B1:
    param int n
    i = 0
    _t0 = n * 2

B2:
    j = 0
    _t1 = i * 3

B3:
    _t2 = j + _t0
    _t3 = _t2 + _t1
    j = _t3
    _t4 = j < 100
    if _t4 goto B3

B4:
    _t5 = i + 1
    i = _t5
    _t6 = i < n
    if _t6 goto B2
    return j

)");
}

// Loops side by side and one within another, each of two inner loops
// reached by two ways in, so each gets a new block before it: a value
// invariant in the outer loop too moves on out of the inner loop's new
// block, and what one inner loop leaves behind is not taken for the
// other's. The loop after the outer one takes the end of the block that
// falls into it.
TEST(LoopInvariantCode, LoopsSideBySideAndNestedEachMoveIntoTheirOwnWayIn) {
    EXPECT_EQ(afterPass(hoistLoopInvariants, R"(
B1:
    param int n
    param int k
    i = 0
    s = 0

B2:
    j = 0
    if k goto B3
    s = 1

B3:
    _t0 = n * 2
    _t1 = i * 3
    _t2 = j + _t0
    _t3 = _t2 + _t1
    j = _t3
    _t4 = j < 100
    if _t4 goto B3

B4:
    m = 0
    if k goto B5
    m = 1

B5:
    _t5 = n * 5
    _t6 = i * 7
    _t7 = m + _t5
    _t8 = _t7 + _t6
    m = _t8
    _t9 = m < 100
    if _t9 goto B5

B6:
    _t10 = i + 1
    i = _t10
    _t11 = i < n
    if _t11 goto B2

B7:
    _t12 = k * 4
    _t13 = s + _t12
    s = _t13
    _t14 = s < 1000
    if _t14 goto B7
    return s
)"),
              R"(B1:
    param int n
    param int k
    i = 0
    s = 0
    _t0 = n * 2
    _t5 = n * 5

B2:
    j = 0
    if k goto B8
    s = 1

B8:
    _t1 = i * 3

B3:
    _t2 = j + _t0
    _t3 = _t2 + _t1
    j = _t3
    _t4 = j < 100
    if _t4 goto B3

B4:
    m = 0
    if k goto B9
    m = 1

B9:
    _t6 = i * 7

B5:
    _t7 = m + _t5
    _t8 = _t7 + _t6
    m = _t8
    _t9 = m < 100
    if _t9 goto B5

B6:
    _t10 = i + 1
    i = _t10
    _t11 = i < n
    if _t11 goto B2
    _t12 = k * 4

B7:
    _t13 = s + _t12
    s = _t13
    _t14 = s < 1000
    if _t14 goto B7
    return s

)");
}

// A loop of one block; `line` is the candidate, n and d are unchanged.
std::string loopAround(const std::string& line) {
    return "B1:\n    param int n\n    param int d\n    i = 0\n\nB2:\n    " + line +
           "\n    _t8 = i + 1\n    i = _t8\n    _t9 = i < n\n    if _t9 goto B2\n"
           "    return i\n\n";
}

TEST(LoopInvariantCode, MovesOnlyWhatCannotTrapMakesNoStringAndWritesATemporaryOnce) {
    const char* moved[] = {
        "_t0 = n / 4",   "_t0 = n * d",       "_t0 = n + 1",     "_t0 = n == d",
        "_t0 = - n",     "_t0 = inttodouble n", "_t0 = chartoint n", "_t0 = 2.5 + n",
    };
    for (const char* line : moved) {
        const std::string expected = "B1:\n    param int n\n    param int d\n    i = 0\n    " +
                                     std::string(line) +
                                     "\n\nB2:\n    _t8 = i + 1\n    i = _t8\n    _t9 = i < n\n"
                                     "    if _t9 goto B2\n    return i\n\n";
        EXPECT_EQ(afterPass(hoistLoopInvariants, loopAround(line)), expected) << line;
    }
    const char* kept[] = {
        "_t0 = n / d",             // the divisor may be zero
        "_t0 = n / 0",             // traps
        "_t0 = n / -1",            // the one overflowing division
        "_t0 = call g, 0",         // a call
        "arg n\n    call g, 1",    // an argument
        "_t0 = a[n]",              // a bounds check
        "_t0 = n + a[d]",          // a bounds check
        "_t0 = inttostring n",     // a new string each time
        "_t0 = n + d",             // may join two strings
        "_t0 = \"s\"",             // a string
        "x = n * 2",               // a variable, not a temporary
        "_t0 = n * 2\n    _t0 = n * 3", // written twice
        "_t0 = i * 2",             // i changes in the loop
    };
    for (const char* line : kept) {
        EXPECT_EQ(afterPass(hoistLoopInvariants, loopAround(line)), loopAround(line)) << line;
    }
}

// When the header is reached from outside by more than one edge, or the way
// in also leads elsewhere, a new block just before the header is the way in:
// the outside jumps go to it, and a block of the loop that fell into the
// header jumps there instead.
TEST(LoopInvariantCode, MakesAPreheaderWhereTheWayInIsShared) {
    struct Case {
        const char* name;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"a jump and a fall-through from one block", R"(
B1:
    param int n
    i = 0
    if n goto B2
    i = 5

B2:
    _t0 = n * 2
    _t1 = i + _t0
    i = _t1
    _t2 = i < 100
    if _t2 goto B2
    return i
)",
         R"(B1:
    param int n
    i = 0
    if n goto B3
    i = 5

B3:
    _t0 = n * 2

B2:
    _t1 = i + _t0
    i = _t1
    _t2 = i < 100
    if _t2 goto B2
    return i

)"},
        {"two blocks, and the loop's body before its header", R"(
B1:
    param int n
    i = 0
    if n goto B3
    goto B4

B2:
    _t1 = i + 1
    i = _t1

B4:
    _t0 = n * 2
    _t2 = i < _t0
    if _t2 goto B2
    return i

B3:
    i = 7
    goto B4
)",
         R"(B1:
    param int n
    i = 0
    if n goto B3
    goto B5

B2:
    _t1 = i + 1
    i = _t1
    goto B4

B5:
    _t0 = n * 2

B4:
    _t2 = i < _t0
    if _t2 goto B2
    return i

B3:
    i = 7
    goto B5

)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(afterPass(hoistLoopInvariants, c.before), c.after) << c.name;
    }
}

// Once moved, nothing is left to move: a second run changes nothing, so the
// pipeline's rounds settle.
TEST(LoopInvariantCode, ASecondRunFindsNothing) {
    Function function = parseFunction("f", loopAround("_t0 = n * 2"));
    EXPECT_TRUE(hoistLoopInvariants(function));
    const std::string once = functionText(function);
    EXPECT_FALSE(hoistLoopInvariants(function));
    EXPECT_EQ(functionText(function), once);
}

} // namespace
