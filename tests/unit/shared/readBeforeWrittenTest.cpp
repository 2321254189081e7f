// Read-before-written over small functions: the names and the elements of
// short arrays some path reads before anything writes them.
#include "functionText.h"
#include "shared/vornir-cfg/read-before-written.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// What some path reads first, each as its name, an element as name[i], an
// array too long to track as name[*]; `arrays` gives the arrays' lengths.
Names readFirst(const std::vector<BlockText>& texts, const std::map<std::string, int>& arrays = {},
                ExitCall exitCall = ExitCall::EndsBlock) {
    IRFunction function = functionOf(texts);
    // Indexed by name number. A length of 0 marks a scalar, so a name missing from `arrays` is
    // treated as one.
    std::vector<int> lengths(function.names().size(), 0);
    for (const auto& [name, length] : arrays) {
        const std::uint32_t number = nameNumber(function, name);
        // `lengths` got its size before this lookup, so a number at or past its end first grows it
        // with zeros. Taking the larger of the two sizes keeps resize from cutting off lengths
        // already set.
        lengths.resize(std::max<std::size_t>(lengths.size(), number + 1), 0);
        lengths[number] = length;
    }
    const std::vector<BlockSpan> blocks = blockSpans(function);
    const FlowGraph graph(blocks, function.spellings(), exitCall);
    Names found;
    for (const NameReadFirst& read : namesReadBeforeWritten(graph, lengths)) {
        const std::string& name = function.names()[read.name].spelling;
        // The whole-array mark is tested first, because such an array also has a nonzero length
        // and would otherwise print the mark as an index. With a of length 3, element 1 prints as
        // a[1]; a name of length 0 prints bare.
        found.push_back(read.element == WHOLE_ARRAY ? name + "[*]"
                        : lengths[read.name] == 0   ? name
                                                    : name + "[" + std::to_string(read.element) + "]");
    }
    return found;
}

// One row of a test table. The expected names are compared as a vector, so their order and any
// repeats count, not just which names are present.
struct FlowCase {
    const char* what;
    std::vector<BlockText> blocks;
    Names readFirst;
};

TEST(ReadBeforeWritten, FindsTheNamesSomePathReadsFirst) {
    // A block runs into the next one unless a goto or a return ends it, and `if c goto` both reads
    // c and adds an edge. In "written on one branch only", B1 can jump to B3 past x = 1 in B2, so
    // c and x are expected. In the row with B0 and B9 neither target exists, so control falls
    // through x = 1 in B3 and only c is left.
    const std::vector<FlowCase> cases = {
        {"parameters and temporaries are written first",
         {{1, {"param int n", "_t0 = n + 1", "return _t0"}}},
         {}},
        {"a read of a never-written variable",
         {{1, {"_t0 = x + 1", "return _t0"}}},
         {"x"}},
        {"written on one branch only",
         {{1, {"if c goto B3"}}, {2, {"x = 1"}}, {3, {"return x"}}},
         {"c", "x"}},
        {"written on both branches",
         {{1, {"c = true", "if c goto B3"}}, {2, {"x = 1", "goto B4"}}, {3, {"x = 2"}},
          {4, {"return x"}}},
         {}},
        {"read in a loop condition before the body writes it",
         {{1, {"goto B3"}}, {2, {"x = 1"}}, {3, {"_t0 = x < 3", "if _t0 goto B2"}},
          {4, {"return"}}},
         {"x"}},
        {"code after a jump or a return is not reached from it",
         {{1, {"x = 1", "goto B3", "y = 2"}}, {2, {"return y"}}, {3, {"return x"}}},
         {}},
        {"a jump in the middle of a block is an edge",
         {{1, {"c = true", "if c goto B3", "x = 1"}}, {2, {"goto B4"}}, {3, {"x = 2"}},
          {4, {"y = x", "if c goto B6"}}, {5, {"z = 1"}}, {6, {"return z"}}},
         {"z"}},
        {"read in a loop body before the body writes it",
         {{1, {"goto B2"}}, {2, {"_t0 = x + 1", "x = 2", "if c goto B2"}}, {3, {"return"}}},
         {"x", "c"}},
        {"written after a jump in the middle of its block",
         {{1, {"c = true", "if c goto B3", "x = 1", "_t0 = x"}}, {2, {"return"}},
          {3, {"return x"}}},
         {"x"}},
        {"read again after a write and a jump in the middle of its block",
         {{1, {"c = true", "_t0 = x", "x = 1", "if c goto B2", "_t1 = x"}}, {2, {"return x"}}},
         {"x"}},
        {"written before a jump in the middle of its block",
         {{1, {"c = true", "x = 1", "if c goto B3", "_t0 = x"}}, {2, {"return"}},
          {3, {"return x"}}},
         {}},
        {"a block no path reaches reads nothing",
         {{1, {"return"}}, {2, {"return x"}}},
         {}},
        {"the result of a call and a conversion are writes",
         {{1, {"x = call f, 0", "s = inttostring x", "arg s", "call print, 1"}}},
         {}},
        {"reads come out by name number, not in the order the blocks show them",
         {{1, {"if c goto B3"}}, {2, {"x = 1", "goto B4"}}, {3, {"_t0 = y"}}, {4, {"return x"}}},
         {"c", "x", "y"}},
        {"a block reached first with the scalar written, later without",
         {{1, {"if c goto B3"}}, {2, {"goto B4"}}, {3, {"x = 1", "goto B5"}}, {4, {"goto B5"}},
          {5, {"_t0 = x", "return"}}},
         {"c", "x"}},
        {"a write in an earlier block counts for a scalar read first later",
         {{1, {"x = 1", "if c goto B3"}}, {2, {"_t0 = x + 1"}}, {3, {"return x"}}},
         {"c"}},
        {"a jump finds its block by number when the numbers have gaps",
         {{1, {"if c goto B7"}}, {4, {"x = 1"}}, {7, {"return x"}}},
         {"c", "x"}},
        {"a jump to a number no block has goes nowhere",
         {{1, {"if c goto B0"}}, {2, {"if c goto B9"}}, {3, {"x = 1"}}, {4, {"return x"}}},
         {"c"}},
        {"a write stops only the walk of its own cell",
         {{1, {"c = true"}}, {2, {"x = 1"}}, {3, {"_t0 = x", "_t1 = y", "return"}}},
         {"y"}},
        {"unassigned by a path several blocks back",
         {{1, {"x = 0", "if c goto B3"}}, {2, {"y = 1"}}, {3, {"if c goto B5"}}, {4, {"z = 1"}},
          {5, {"_t0 = x", "_t1 = y", "return z"}}},
         {"c", "y", "z"}},
    };
    // SCOPED_TRACE puts the row's description in a failure message, and EXPECT_EQ lets the later
    // rows run after a failure.
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readFirst(c.blocks), c.readFirst);
    }
}

TEST(ReadBeforeWritten, OfBlocksThatShareANumberAJumpGoesToTheFirst) {
    // Built by hand rather than through readFirst, which makes its spans internally and gives no
    // chance to renumber one.
    IRFunction function = functionOf({{1, {"if c goto B2"}}, {2, {"x = 1"}}, {3, {"return x"}}});
    std::vector<BlockSpan> blocks = blockSpans(function);
    // The third block now also answers to 2. The jump must land on the second block, which writes
    // x and falls into the third; a jump straight to the third would reach return x with x
    // unwritten and add x to the result.
    blocks[2].number = 2;
    const FlowGraph graph(blocks, function.spellings());
    // With all lengths 0 the names are scalars, and a scalar's read is reported as element 0.
    const std::vector<int> scalars(function.names().size(), 0);
    EXPECT_EQ(namesReadBeforeWritten(graph, scalars),
              (std::vector<NameReadFirst>{{nameNumber(function, "c"), 0}}));
}

// exit() ends the program: nothing after it reads, unless the caller lets
// the block run on after the call.
TEST(ReadBeforeWritten, ACallOfExitEndsItsPathWhereItEndsTheBlock) {
    const std::vector<BlockText> blocks = {{1, {"if c goto B3"}},
                                           {2, {"x = 1", "goto B4"}},
                                           {3, {"arg 1", "call exit, 1", "_t0 = y"}},
                                           {4, {"return x"}}};
    // The call ends B3, so y is not read and B3 does not fall into B4. B4 is then reached only
    // from B2, after x = 1, which leaves c.
    EXPECT_EQ(readFirst(blocks), (Names{"c"}));
    // Now B3 runs on: it reads y and falls into B4 without having written x, so both join c.
    EXPECT_EQ(readFirst(blocks, {}, ExitCall::RunsOn), (Names{"c", "x", "y"}));
}

TEST(ReadBeforeWritten, TracksTheElementsOfShortArrays) {
    // The array a has three elements here. An index that is computed or out of range reads all of
    // them: after writes to a[0] and a[1], a[7] reports just a[2]. A store at a computed index
    // marks nothing as written, so a[1] is still reported after i = 1 and a[i] = 5. The index
    // itself counts as a read, like j in a[j] = 5.
    const std::vector<FlowCase> cases = {
        {"an initialiser list that writes every element",
         {{1, {"a[0] = 1", "a[1] = 2", "a[2] = 3", "_t0 = a[i]"}}},
         {"i"}},
        {"elements the initialiser leaves out",
         {{1, {"a[0] = 1", "_t0 = a[2]", "i = 0", "_t1 = a[i]"}}},
         {"a[1]", "a[2]"}},
        {"a store at a computed index writes no element",
         {{1, {"i = 1", "a[i] = 5", "_t0 = a[1]"}}},
         {"a[1]"}},
        {"an index is read where the element is stored",
         {{1, {"a[j] = 5"}}},
         {"j"}},
        {"an index out of range reads every element",
         {{1, {"a[0] = 1", "a[1] = 2", "_t0 = a[7]", "_t1 = a[-1]"}}},
         {"a[2]"}},
        {"the array read whole, as an argument",
         {{1, {"a[1] = 1", "arg a", "call f, 1"}}},
         {"a[0]", "a[2]"}},
        {"in a loop, an element stored after the read",
         {{1, {"a[0] = 0", "a[2] = 0", "goto B2"}}, {2, {"_t0 = a[1]", "a[1] = 1", "if c goto B2"}},
          {3, {"return"}}},
         {"a[1]", "c"}},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readFirst(c.blocks, {{"a", 3}}), c.readFirst);
    }
}

// With the longest tracked array and a scalar, some cells lie past the first
// 64: merges and writes must keep each cell's own state.
TEST(ReadBeforeWritten, CellsPastTheFirstSixtyFourKeepTheirOwnState) {
    const std::string last = std::to_string(MAX_TRACKED_ARRAY - 1);
    const std::string beforeLast = std::to_string(MAX_TRACKED_ARRAY - 2);
    // In the first row the jump to B3 skips both stores, so both elements are reported. In the
    // second the last element is written in B1 before the branch, so only its neighbour and c are;
    // a is mentioned first there and sorts ahead of c.
    std::vector<FlowCase> cases = {
        {"written on one branch only",
         {{1, {"if c goto B3"}},
          {2, {"a[" + beforeLast + "] = 1", "a[" + last + "] = 2"}},
          {3, {"_t0 = a[" + beforeLast + "]", "_t1 = a[" + last + "]", "return"}}},
         {"c", "a[" + beforeLast + "]", "a[" + last + "]"}},
        {"the last element written on both branches",
         {{1, {"a[" + last + "] = 0", "if c goto B3"}},
          {2, {"a[" + last + "] = 1"}},
          {3, {"_t0 = a[" + beforeLast + "]", "_t1 = a[" + last + "]", "return"}}},
         {"a[" + beforeLast + "]", "c"}},
    };
    // The scalar c takes the first cell, so the array's cells span two words.
    Names acrossTwoWords = {"c"};
    // B1 writes a[0] and the last element, and a[i] in B2 reads the whole array, so elements 1 to
    // MAX_TRACKED_ARRAY - 2 are expected.
    for (int element = 1; element < MAX_TRACKED_ARRAY - 1; ++element) {
        acrossTwoWords.push_back("a[" + std::to_string(element) + "]");
    }
    acrossTwoWords.push_back("i");
    cases.push_back({"a read of every element, its cells in two words",
                     {{1, {"_t0 = c", "a[0] = 1", "a[" + last + "] = 2", "goto B2"}},
                      {2, {"_t1 = a[i]", "return"}}},
                     acrossTwoWords});
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readFirst(c.blocks, {{"a", MAX_TRACKED_ARRAY}}), c.readFirst);
    }
}

TEST(ReadBeforeWritten, LongArraysAreZeroedWhole) {
    // One element over the limit, so the array is no longer tracked by element. It is reported
    // whole even though big[0] is written and nothing reads it.
    const int length = MAX_TRACKED_ARRAY + 1;
    EXPECT_EQ(readFirst({{1, {"big[0] = 1", "return"}}}, {{"big", length}}), Names{"big[*]"});
}

} // namespace
