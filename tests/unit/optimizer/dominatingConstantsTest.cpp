// Constants across blocks on small functions written as IR text.
#include "optimizerFixture.h"

namespace {

using namespace Optimizer;

// Written once before the loop: every read in it, the test at its top
// included, and the read after it see the literal.
TEST(DominatingConstants, ReadsAWriteDominatesBecomeTheLiteral) {
    EXPECT_EQ(afterPass(propagateDominatingConstants, R"(
B1:
    n = 300
    ready = true
    i = 0

B2:
    _t0 = i >= n
    if _t0 goto B3
    _t1 = i * n
    arg _t1
    call print, 1
    _t2 = i + 1
    i = _t2
    goto B2

B3:
    return ready
)"),
              R"(B1:
    n = 300
    ready = true
    i = 0

B2:
    _t0 = i >= 300
    if _t0 goto B3
    _t1 = i * 300
    arg _t1
    call print, 1
    _t2 = i + 1
    i = _t2
    goto B2

B3:
    return true

)");
}

// Each function is left as it is: some path reaches the read without the
// write (and locals start at zero), or the name may hold another value.
TEST(DominatingConstants, LeavesReadsSomePathReachesWithAnotherValue) {
    const char* const cases[] = {
        // The write comes after a jump its block may leave by.
        R"(B1:
    param boolean p
    if p goto B3
    n = 5

B2:
    x = n

B3:
    return n

)",
        // Written on one branch only.
        R"(B1:
    param boolean p
    if p goto B3

B2:
    n = 5

B3:
    return n

)",
        // Two different literals.
        R"(B1:
    param boolean p
    n = 1
    if p goto B3

B2:
    n = 2

B3:
    return n

)",
        // Written in the loop after the read: the first iteration reads 0.
        R"(B1:
    i = 0

B2:
    _t0 = x + i
    arg _t0
    call print, 1
    x = 7
    _t1 = i + 1
    i = _t1
    goto B2

)",
        // Counted up in the loop.
        R"(B1:
    i = 0

B2:
    _t0 = i + 1
    i = _t0
    goto B2

)",
        // A parameter is written by the caller, whatever else writes it.
        R"(B1:
    param int n

B2:
    n = 4

B3:
    return n

)",
        // Strings compare by identity: one literal read twice may be two.
        R"(B1:
    s = "a"

B2:
    _t0 = s == s
    return _t0

)",
    };
    for (const char* text : cases) {
        EXPECT_EQ(afterPass(propagateDominatingConstants, text), text);
    }
}

// The same literal written on both branches and again in the loop: reads a
// write dominates see it, the read at the join (which neither branch
// dominates) is left.
TEST(DominatingConstants, TheSameLiteralWrittenAgainStillHolds) {
    EXPECT_EQ(afterPass(propagateDominatingConstants, R"(
B1:
    param boolean p
    if p goto B3

B2:
    x = 1
    y = x
    goto B4

B3:
    x = 1

B4:
    z = x
    x = 1
    w = x
    goto B4
)"),
              R"(B1:
    param boolean p
    if p goto B3

B2:
    x = 1
    y = 1
    goto B4

B3:
    x = 1

B4:
    z = x
    x = 1
    w = 1
    goto B4

)");
}

} // namespace
