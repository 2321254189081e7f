// The proof that lets -O leave an array uncleared: a loop that stores every
// element before anything reads one. Every near miss keeps the clearing.
#include "markedFunction.h"
#include "optimizer/filledArrays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Whether `a` (length 5) is proven filled before its first read: some
// store into it is marked as filling it.
bool filled(const std::vector<BlockText>& blocks) {
    MarkedFunction marked(blocks, {{"a", 5}, {"b", 5}});
    Optimizer::markFillingStores(marked.function, marked.lengths);
    return !marked
                .textsWhere([](const IRFunction& function, const IRInstruction& instruction) {
                    return instruction.result.fillsArray &&
                           function.names()[instruction.result.number].spelling == "a";
                })
                .empty();
}

// i = start; for (; i < bound; i = i + 1) body; then a read of a[2], as the
// lowering writes it.
std::vector<BlockText> loop(const std::string& start, const std::string& bound,
                            const std::vector<std::string>& body = {"a[i] = 0"},
                            const std::vector<std::string>& before = {}) {
    std::vector<std::string> entry = {"param int n", "k = 5"};
    entry.insert(entry.end(), before.begin(), before.end());
    entry.push_back("i = " + start);
    std::vector<std::string> test = {"_t0 = i >= " + bound, "if _t0 goto B5"};
    test.insert(test.end(), body.begin(), body.end());
    test.insert(test.end(), {"_t1 = i + 1", "i = _t1", "goto B2"});
    return {{1, entry}, {2, test}, {5, {"x = a[2]", "return x"}}};
}

TEST(FilledArrays, ALoopFromZeroToTheLengthStoringEveryElementFillsTheArray) {
    EXPECT_TRUE(filled(loop("0", "5")));
    // The bound in a name that holds the length, the value computed first.
    EXPECT_TRUE(filled(loop("0", "k", {"_t2 = i * 2", "a[i] = _t2"})));
    // The counter added to in one instruction, the body over two blocks.
    EXPECT_TRUE(filled({{1, {"i = 0"}},
                        {2, {"_t0 = i >= 5", "if _t0 goto B5", "a[i] = true"}},
                        {3, {"i = i + 1", "goto B2"}},
                        {5, {"if a[1] goto B6", "return 0"}},
                        {6, {"return 1"}}}));
    // Other arrays and calls may come and go before and in the loop.
    EXPECT_TRUE(filled(loop("0", "5", {"b[i] = 1", "arg i", "call f, 1", "a[i] = 0"},
                            {"b[0] = 1"})));
}

TEST(FilledArrays, WhatIsNotProvenKeepsItsClearing) {
    struct Case {
        const char* what;
        std::vector<BlockText> blocks;
    };
    const std::vector<Case> cases = {
        {"a loop that starts at 1", loop("1", "5")},
        {"a loop that ends before the length", loop("0", "4")},
        {"a loop that runs past the length", loop("0", "6")},
        {"a bound from outside", loop("0", "n")},
        {"a bound the loop changes", loop("0", "k", {"a[i] = 0", "k = 6"})},
        {"a start from outside", loop("n", "5")},
        {"a read before the loop", loop("0", "5", {"a[i] = 0"}, {"x = a[0]"})},
        {"a store before the loop", loop("0", "5", {"a[i] = 0"}, {"a[0] = 1"})},
        {"a read in the loop before the store", loop("0", "5", {"x = a[i]", "a[i] = 0"})},
        {"a store of an element", loop("0", "5", {"a[i] = a[0]"})},
        {"the array passed to a call", loop("0", "5", {"a[i] = 0", "arg a", "call f, 1"})},
        {"a store at another index", loop("0", "5", {"j = i", "a[j] = 0"})},
        {"no store at all", loop("0", "5", {"b[i] = 0"})},
        {"the counter changed before the store", loop("0", "5", {"i = i + 1", "a[i] = 0"})},
        {"a step of 2",
         {{1, {"i = 0"}},
          {2, {"_t0 = i >= 5", "if _t0 goto B5", "a[i] = 0", "i = i + 2", "goto B2"}},
          {5, {"x = a[2]", "return x"}}}},
        {"a conditional store",
         {{1, {"param int n", "i = 0"}},
          {2, {"_t0 = i >= 5", "if _t0 goto B5", "if n goto B4"}},
          {3, {"a[i] = 0"}},
          {4, {"i = i + 1", "goto B2"}},
          {5, {"x = a[2]", "return x"}}}},
        {"a break out of the loop",
         {{1, {"param int n", "i = 0"}},
          {2, {"_t0 = i >= 5", "if _t0 goto B5", "a[i] = 0", "_t1 = i >= n", "if _t1 goto B5",
               "i = i + 1", "goto B2"}},
          {5, {"x = a[2]", "return x"}}}},
        {"a return from the loop",
         {{1, {"i = 0"}},
          {2, {"_t0 = i >= 5", "if _t0 goto B5", "return 0", "a[i] = 0", "i = i + 1",
               "goto B2"}},
          {5, {"x = a[2]", "return x"}}}},
        {"a branch before the loop",
         {{1, {"param int n", "i = 0", "if n goto B2", "x = a[0]"}},
          {2, {"_t0 = i >= 5", "if _t0 goto B5", "a[i] = 0", "i = i + 1", "goto B2"}},
          {5, {"x = a[2]", "return x"}}}},
        {"a test of another comparison",
         {{1, {"i = 0"}},
          {2, {"_t0 = i > 5", "if _t0 goto B5", "a[i] = 0", "i = i + 1", "goto B2"}},
          {5, {"x = a[2]", "return x"}}}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(filled(c.blocks)) << c.what;
    }
}

} // namespace
