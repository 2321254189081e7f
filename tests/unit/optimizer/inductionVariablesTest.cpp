// Strength reduction of induction variables on small functions written as
// IR text.
#include "optimizerFixture.h"

#include <vector>

namespace {

using namespace Optimizer;

// for (k = 0; k < n; k++) s += a[k * m + c]: the sum joins the product in
// a name set before the loop and moved on by m right after k's step.
TEST(InductionVariables, AProductAndItsSumBecomeANameSteppedWithTheCounter) {
    EXPECT_EQ(afterPass(reduceInductionVariables, R"(
B1:
    param int n
    param int m
    param int c
    s = 0
    k = 0

B2:
    _t0 = k >= n
    if _t0 goto B3
    _t1 = k * m
    _t2 = _t1 + c
    s = _t2
    _t3 = k + 1
    k = _t3
    goto B2

B3:
    return s
)"),
              R"(B1:
    param int n
    param int m
    param int c
    s = 0
    k = 0
    _iv0 = k * m
    _iv0 = _iv0 + c

B2:
    _t0 = k >= n
    if _t0 goto B3
    _t2 = _iv0
    s = _t2
    _t3 = k + 1
    k = _t3
    _iv0 = _iv0 + m
    goto B2

B3:
    return s

)");
}

// A step other than 1 moves the name on by a literal when the factor is
// one, and by a name computed once before the loop when it is not.
TEST(InductionVariables, AStepOtherThanOneMovesTheNameOnByItsMultiple) {
    const std::string literal = afterPass(reduceInductionVariables, R"(
B1:
    k = 0

B2:
    _t0 = k >= 9
    if _t0 goto B3
    _t1 = 3 * k
    s = _t1
    k = k - 2
    goto B2

B3:
    return s
)");
    EXPECT_NE(literal.find("    _iv0 = 3 * k\n"), std::string::npos) << literal;
    EXPECT_NE(literal.find("    k = k - 2\n    _iv0 = _iv0 + -6\n"), std::string::npos) << literal;
    const std::string named = afterPass(reduceInductionVariables, R"(
B1:
    param int m
    k = 0

B2:
    _t0 = k >= 9
    if _t0 goto B3
    _t1 = k * m
    s = _t1
    k = k + 2
    goto B2

B3:
    return s
)");
    EXPECT_NE(named.find("    _iv1 = m * 2\n"), std::string::npos) << named;
    EXPECT_NE(named.find("    k = k + 2\n    _iv0 = _iv0 + _iv1\n"), std::string::npos) << named;
}

// Where r == k * m could fail on some path, or where the loop would do
// more work than it did, nothing changes.
TEST(InductionVariables, WhatWouldNotHoldOrNotPayStaysAsItIs) {
    const auto loop = [](const std::string& body) {
        return "\nB1:\n    param int n\n    param int m\n    k = 0\n\nB2:\n    _t0 = k >= 9\n"
               "    if _t0 goto B3\n" +
               body + "    goto B2\n\nB3:\n    return s\n";
    };
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"k written twice", loop("    _t1 = k * m\n    s = _t1\n    k = k + 1\n    k = k + 1\n")},
        {"a step from outside", loop("    _t1 = k * m\n    s = _t1\n    k = k + n\n")},
        {"a factor the loop changes", loop("    _t1 = k * m\n    s = _t1\n    m = s\n    k = k + 1\n")},
        {"the product behind a jump",
         loop("    k = k + 1\n    _t2 = k > n\n    if _t2 goto B2\n    _t1 = k * m\n    s = _t1\n")},
        {"k not an integer", "\nB1:\n    param int m\n    k = 0.5\n\nB2:\n    _t1 = k * m\n"
                             "    s = _t1\n    k = k + 1\n    goto B2\n"},
    };
    for (const auto& [what, text] : cases) {
        const Function before = parseFunction("f", text);
        EXPECT_EQ(afterPass(reduceInductionVariables, text), functionText(before)) << what;
    }
}

} // namespace
