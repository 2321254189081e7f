// Self inlining on small functions named f: the copies it makes, and the
// functions it must leave alone.
#include "optimizerFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace Optimizer;

// Matches do not overlap, as the search goes on after the whole of part. part must not be empty:
// the position would then stand still and the loop would not end.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// B2 is the highest block in use, so its copy is B3 and what followed the call becomes B4. The new
// names run in the order of the copy: _si0 for n, then _si1 to _si4 for _t0 to _t3.
TEST(SelfInlining, ACallBecomesACopyWithFreshNamesAndBlocks) {
    // The copy's parameter reads the argument, its return writes the
    // call's result and jumps to what followed the call; its own call stays.
    EXPECT_EQ(afterPass(inlineSelfCalls, R"(
B1:
    param int n

    _t0 = n == 0
    if _t0 goto B2
    _t1 = n - 1
    arg _t1
    _t2 = call f, 1
    _t3 = _t2 + 1
    return _t3

B2:
    return 0
)"),
              R"(B1:
    param int n

    _t0 = n == 0
    if _t0 goto B2
    _t1 = n - 1
    _si0 = _t1
    _si1 = _si0 == 0
    if _si1 goto B3
    _si2 = _si0 - 1
    arg _si2
    _si3 = call f, 1
    _si4 = _si3 + 1
    _t2 = _si4
    goto B4

B3:
    _t2 = 0
    goto B4

B4:
    _t3 = _t2 + 1
    return _t3

B2:
    return 0

)");
}

// Nothing follows the call in B2, so no block is needed for a remainder and the copied returns go
// straight to B3. B4 and B5 are the copies of B2 and B3; with no result to write, each `return`
// turns into a bare `goto B3`.
TEST(SelfInlining, AVoidCallsReturnsJumpToTheBlockItFellInto) {
    EXPECT_EQ(afterPass(inlineSelfCalls, R"(
B1:
    param int n

    arg n
    call print, 1
    _t0 = n != 0
    if _t0 goto B2
    return

B2:
    _t1 = n - 1
    arg _t1
    call f, 1

B3:
    return
)"),
              R"(B1:
    param int n

    arg n
    call print, 1
    _t0 = n != 0
    if _t0 goto B2
    return

B2:
    _t1 = n - 1
    _si0 = _t1
    arg _si0
    call print, 1
    _si1 = _si0 != 0
    if _si1 goto B4
    goto B3

B4:
    _si2 = _si0 - 1
    arg _si2
    call f, 1

B5:
    goto B3

B3:
    return

)");
}

const char* const FIB = R"(
B1:
    param int n

    _t0 = n < 2
    if _t0 goto B2
    _t1 = n - 1
    arg _t1
    _t2 = call f, 1
    _t3 = n - 2
    arg _t3
    _t4 = call f, 1
    _t5 = _t2 + _t4
    return _t5

B2:
    return n
)";

TEST(SelfInlining, EachSelfCallGetsItsOwnCopyOnce) {
    Function function = parseFunction("f", FIB);
    ASSERT_TRUE(inlineSelfCalls(function));
    const std::string once = functionText(function);
    // Two copies of two calls each; the copies' names are all distinct.
    EXPECT_EQ(occurrences(once, "call f, 1"), 4u);
    EXPECT_EQ(occurrences(once, "= call f"), 4u);
    // A copy needs seven names, for n and _t0 to _t5, so _si6 ends the first seven. Each call's
    // result is written twice, by the copies of `return _t5` and `return n`; name[1] tells the two
    // sorts apart.
    for (const char* name : {"_si0 =", "_si6 =", "_t2 = _si", "_t4 = _si"}) {
        EXPECT_EQ(occurrences(once, name), name[1] == 't' ? 2u : 1u) << name;
    }
    // Four self calls are left, yet a second run must not take them: the function would grow with
    // every run.
    EXPECT_FALSE(inlineSelfCalls(function));
    EXPECT_EQ(functionText(function), once);
}

TEST(SelfInlining, CopiesKeepTheirSourceLines) {
    Function function = parseFunction("f", FIB);
    for (Block& block : function.blocks) {
        for (Instruction& instruction : block.instructions) {
            instruction.code.line = block.number == 2 ? 20 : 10;
        }
    }
    // Index 4 comes after the param, _t0, the jump and _t1 at 0 to 3; the blank line is no
    // instruction.
    function.blocks[0].instructions[4].code.line = 11;  // arg _t1
    ASSERT_TRUE(inlineSelfCalls(function));
    // The parameter's copy takes the argument's line; the first call's
    // result is written at the lines of `return _t5` and `return n`.
    std::vector<int> parameterLines;
    std::vector<int> resultLines;
    for (const Block& block : function.blocks) {
        for (const Instruction& instruction : block.instructions) {
            const std::string text = printInstruction(instruction.code);
            // Only the first call passes _t1, the second passes _t3, and the copies' own
            // temporaries are renamed, so a single instruction matches.
            if (text.rfind("_si", 0) == 0 && text.ends_with(" = _t1")) {
                parameterLines.push_back(instruction.code.line);
            } else if (text.rfind("_t2 = ", 0) == 0) {
                resultLines.push_back(instruction.code.line);
            }
        }
    }
    std::sort(resultLines.begin(), resultLines.end());
    EXPECT_EQ(parameterLines, std::vector<int>{11});
    EXPECT_EQ(resultLines, (std::vector<int>{10, 20}));
}

// Gives additions + 7 instructions: 33 make 40 and 34 make 41. n is a parameter, so adding to it
// reads nothing unwritten and size alone decides.
std::string longFunction(int additions) {
    std::string text = "B1:\n    param int n\n\n    _t0 = n == 0\n    if _t0 goto B2\n";
    for (int i = 0; i < additions; ++i) {
        text += "    n = n + 1\n";
    }
    return text + "    arg n\n    _t1 = call f, 1\n    return _t1\n\nB2:\n    return 0\n";
}

// Copied code runs inside the call that holds it, where nothing sets an array or an unwritten name
// back to zero as a new call does.
TEST(SelfInlining, LeavesAloneWhatACopyCouldNotRepeat) {
    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"an array's elements start at zero in every call", R"(
B1:
    param int n

    a[0] = n
    _t0 = n == 0
    if _t0 goto B2
    _t1 = n - 1
    arg _t1
    _t2 = call f, 1
    _t3 = _t2 + a[0]
    return _t3

B2:
    return 0
)"},
        {"a name read before any write starts at zero in every call", R"(
B1:
    param int n

    _t0 = n == 0
    if _t0 goto B2
    total = total + n
    _t1 = n - 1
    arg _t1
    _t2 = call f, 1
    return total

B2:
    return 0
)"},
        {"too large to copy", longFunction(34)},
        {"no self call", R"(
B1:
    param int n

    arg n
    _t0 = call g, 1
    return _t0
)"},
    };
    for (const auto& c : cases) {
        Function function = parseFunction("f", c.text);
        // Taken from the parsed function, since c.text may be laid out differently from what
        // functionText prints.
        const std::string before = functionText(function);
        EXPECT_FALSE(inlineSelfCalls(function)) << c.why;
        EXPECT_EQ(functionText(function), before) << c.why;
    }
    // The size limit's other side.
    Function small = parseFunction("f", longFunction(33));
    EXPECT_TRUE(inlineSelfCalls(small));
}

} // namespace
