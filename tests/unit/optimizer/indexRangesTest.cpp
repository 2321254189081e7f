// The range analysis that lets -O drop bounds checks: the accesses it
// proves, and those it must not.
#include "markedFunction.h"
#include "optimizer/indexRanges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The accesses proven in range, as "instruction text".
std::vector<std::string> proven(const std::vector<BlockText>& blocks, int length = 5) {
    // Only `a` is given a length, so an access can be proven only against that one.
    MarkedFunction marked(blocks, {{"a", length}});
    Optimizer::markIndexesInRange(marked.function, marked.lengths);
    // A store carries its mark on the result and a read on either operand, so all three are
    // checked. The marking above must have run first, as it sets these flags in place.
    return marked.textsWhere([](const IRFunction&, const IRInstruction& instruction) {
        return instruction.result.indexInRange || instruction.left.indexInRange ||
               instruction.right.indexInRange;
    });
}

// for (i = start; i < bound; i = i + step) body, as the lowering writes it.
std::vector<BlockText> loop(const std::string& start, const std::string& bound,
                            const std::string& step,
                            const std::vector<std::string>& body = {"a[i] = 1"}) {
    // The test is inverted: it leaves for B3 when i has reached the bound, so the body is on the
    // fall-through side, where i < bound holds.
    std::vector<std::string> header = {"_t0 = i >= " + bound, "if _t0 goto B3"};
    header.insert(header.end(), body.begin(), body.end());
    header.insert(header.end(), {"_t1 = i + " + step, "i = _t1", "goto B2"});
    return {{1, {"param int n", "i = " + start}}, {2, header}, {3, {"return 0"}}};
}

// With start 0, step 1 and bound 5, i is 0 to 4 at the store, exactly the indexes of an array of
// length 5.
TEST(IndexRanges, ACounterFromZeroBelowTheLengthIsInRange) {
    EXPECT_EQ(proven(loop("0", "5", "1")), std::vector<std::string>{"a[i] = 1"});
    // Bounded by a name that holds the length.
    std::vector<BlockText> named = loop("0", "k", "1");
    // Appended to the entry block, so k holds 5 before the loop's test first reads it.
    named[0].instructions.push_back("k = 5");
    EXPECT_EQ(proven(named), std::vector<std::string>{"a[i] = 1"});
    // Read on the taken side of i < 5.
    EXPECT_EQ(proven({{1, {"i = 0"}},
                      {2, {"_t0 = i < 5", "if _t0 goto B4", "return 0"}},
                      {4, {"x = a[i]", "i = i + 1", "goto B2"}}}),
              std::vector<std::string>{"x = a[i]"});
}

// At the product p is 2 to 99, so p * p lies between 4 and 9801 and cannot wrap. Past the inner
// test j is at most 99, so j + p is at most 198 and stays positive. The inner test supplies the
// upper limit of 99 for the store.
TEST(IndexRanges, ASieveStepFromASquareBelowTheLengthIsInRange) {
    const std::vector<BlockText> sieve = {
        {1, {"p = 2"}},
        {2, {"_t0 = p >= 100", "if _t0 goto B9", "_t1 = p * p", "j = _t1"}},
        {3, {"_t2 = j >= 100", "if _t2 goto B8", "a[j] = true", "_t3 = j + p", "j = _t3",
             "goto B3"}},
        {8, {"_t4 = p + 1", "p = _t4", "goto B2"}},
        {9, {"return 0"}}};
    EXPECT_EQ(proven(sieve, 100), std::vector<std::string>{"a[j] = true"});
}

TEST(IndexRanges, WhatIsNotProvenKeepsItsCheck) {
    struct Case {
        const char* what;
        std::vector<BlockText> blocks;
    };
    // Each case lacks a limit on one side or may lose it. A bound of 6 lets i reach 5, one past
    // the end; counting down from 4 passes the test at -1. In the sum, n may be the largest
    // integer: n + 1 then wraps to a negative value, which still passes j < 5.
    const std::vector<Case> cases = {
        {"an index from outside", {{1, {"param int n", "x = a[n]", "return x"}}}},
        {"a bound past the length", loop("0", "6", "1")},
        {"a negative start", loop("-1", "5", "1")},
        {"a bound from outside", loop("0", "n", "1")},
        {"counting down", loop("4", "5", "-1")},
        {"a step from outside", loop("0", "5", "n")},
        {"the index written in the body", loop("0", "5", "1", {"i = n", "a[i] = 1"})},
        {"the test of another name", loop("0", "5", "1", {"a[n] = 1"})},
        {"no test at all",
         {{1, {"i = 0"}}, {2, {"a[i] = 1", "i = i + 1", "goto B2"}}}},
        {"a square of a name bounded only from below",
         {{1, {"param int n", "_t0 = n >= 0", "if _t0 goto B2", "return 0"}},
          {2, {"j = n * n", "x = a[j]", "return x"}}}},
        {"a sum that may wrap",
         {{1, {"param int n", "_t0 = n < 0", "if _t0 goto B3"}},
          {2, {"j = n + 1", "_t1 = j < 5", "if _t1 goto B3", "return 0"}},
          {3, {"x = a[j]", "return x"}}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(proven(c.blocks), std::vector<std::string>{}) << c.what;
    }
}

// k from 0 below `bound` by `kStep`, and r from `start` by `rStep` right
// after it, as strength reduction leaves a product k * 4 + 3; the body
// reads a[r] first.
std::vector<BlockText> strided(const std::string& start, const std::string& rStep,
                               const std::string& kStep = "1",
                               const std::string& tested = "k",
                               const std::vector<std::string>& body = {}) {
    // The access goes through the copy y, so what is known of r has to carry over to y.
    std::vector<std::string> header = {"_t0 = " + tested + " >= 5", "if _t0 goto B3", "y = r",
                                       "x = a[y]"};
    header.insert(header.end(), body.begin(), body.end());
    header.insert(header.end(), {"_t1 = k + " + kStep, "k = _t1", "r = r + " + rStep, "goto B2"});
    // j stays 0 throughout, so testing it instead of k gives no limit on k or r.
    return {{1, {"param int n", "j = 0", "k = 0", "r = " + start}}, {2, header}, {3, {"return 0"}}};
}

// r takes 3, 7, 11, 15 and 19 while k runs from 0 to 4, so a length of 20 is just enough. No test
// mentions r; its limit has to come from k.
TEST(IndexRanges, ANameSteppedWithABoundedCounterIsInRange) {
    // r = 4 * k + 3 with k < 5: at most 19.
    EXPECT_EQ(proven(strided("3", "4"), 20), std::vector<std::string>{"x = a[y]"});
    // The start of r from a bounded name; k steps in place.
    std::vector<BlockText> fromName = strided("c", "4");
    // Goes in after the parameter and ahead of r = c, so c is known when r is set.
    fromName[0].instructions.insert(fromName[0].instructions.begin() + 1, "c = 3");
    std::vector<std::string>& header = fromName[1].instructions;
    // The last four instructions are the two that step k, the step of r and the jump. The first
    // two are dropped and a single k = k + 1 takes their place, still ahead of the step of r.
    header.erase(header.end() - 4, header.end() - 2);
    header.insert(header.end() - 2, "k = k + 1");
    EXPECT_EQ(proven(fromName, 20), std::vector<std::string>{"x = a[y]"});
}

TEST(IndexRanges, ASteppedNameNotProvenKeepsItsCheck) {
    struct Case {
        const char* what;
        std::vector<BlockText> blocks;
    };
    // With r stepping by 5 it ends at 23, and a start of 4 ends at 20, both past the last index
    // 19. With k stepping by 2, r only reaches 3, 7 and 11, which would fit, but the check is
    // still expected to stay. An extra r = r + 1 makes the real step 5.
    const std::vector<Case> cases = {
        {"a step of r that differs", strided("3", "5")},
        {"a step of k that differs", strided("3", "4", "2")},
        {"a start past the length", strided("4", "4")},
        {"a negative start", strided("-1", "4")},
        {"a start from outside", strided("n", "4")},
        {"k counting down", strided("3", "4", "-1")},
        {"r written elsewhere in the loop", strided("3", "4", "1", "k", {"r = n"})},
        {"r moved on elsewhere in the loop", strided("3", "4", "1", "k", {"r = r + 1"})},
        {"k written elsewhere in the loop", strided("3", "4", "1", "k", {"k = n"})},
        {"the test of another name", strided("3", "4", "1", "j")},
    };
    for (const Case& c : cases) {
        // The length is 20 as in the proven case, so only the altered loop can account for the
        // missing proof.
        EXPECT_EQ(proven(c.blocks, 20), std::vector<std::string>{}) << c.what;
    }
}

} // namespace
