// The IR program model: successor lists from each block's jumps,
// the duplicate-block check, branch-target errors and the .ir dump layout.
#include "shared/vornir-cfg/ir-program.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// One block of a fixture function: its number and its instruction texts.
using BlockSpec = std::pair<int, std::vector<std::string>>;

// Adds the blocks in the listed order, which need not follow their numbers, and reads each text
// through addInstruction, so a text that cannot be read throws out of this helper. The false
// passed with every instruction is the flag for a blank line before it in the dump, which the CFG
// tests do not look at.
IRFunction functionOf(const std::vector<BlockSpec>& specs) {
    IRFunction function("f");
    for (const auto& [number, instructions] : specs) {
        IRBasicBlock& block = function.addBlock(number);
        for (const std::string& text : instructions) {
            block.addInstruction(text, false);
        }
    }
    return function;
}

// Needs a function it may change, because rebuildCFG writes the successors into the blocks. Row i
// of the result belongs to the i-th block in list order, not to block Bi.
std::vector<std::vector<int>> successorsOf(IRFunction& function) {
    function.rebuildCFG();
    std::vector<std::vector<int>> successors;
    for (const IRBasicBlock& block : function.getBlocks()) {
        successors.push_back(block.getSuccessors());
    }
    return successors;
}

// The lists are compared exactly, so their order counts: jump targets in instruction order, then
// the fall-through, each block once. With "if a goto B3", "x = 1", "if b goto B3", "goto B4", the
// first jump gives 3, the second adds nothing, the goto gives 4 and ends the block, so the list is
// {3, 4} and B2 is not in it.
TEST(IRFunctionCFG, SuccessorsFollowEveryJumpUpToTheFirstGotoOrReturn) {
    struct Case {
        const char* name;
        std::vector<BlockSpec> blocks;
        std::vector<std::vector<int>> successors;
    };
    const std::vector<Case> cases = {
        {"plain instruction falls through",
         {{1, {"x = 1"}}, {2, {"return"}}}, {{2}, {}}},
        {"fall-through follows the list order, not the numbers",
         {{1, {"x = 1"}}, {7, {"y = 2"}}, {3, {"return"}}}, {{7}, {3}, {}}},
        {"last block has nowhere to fall", {{1, {"x = 1"}}}, {{}}},
        {"goto has only its target",
         {{1, {"goto B7"}}, {2, {}}, {7, {"return"}}}, {{7}, {7}, {}}},
        {"conditional branch: target, then fall-through",
         {{1, {"if _t0 goto B3"}}, {2, {"x = 1"}}, {3, {"return"}}}, {{3, 2}, {3}, {}}},
        {"conditional branch to the next block counts once",
         {{1, {"if _t0 goto B2"}}, {2, {"return"}}}, {{2}, {}}},
        {"conditional branch in the last block", {{1, {"if c goto B1"}}}, {{1}}},
        {"return and exit end the block",
         {{1, {"return _t0"}}, {2, {"call exit, 0"}}, {3, {"arg 3", "call exit, 1"}}, {4, {"return"}}},
         {{}, {}, {}, {}}},
        {"empty block falls through; empty last block has none",
         {{1, {}}, {2, {"x = 1"}}, {3, {}}}, {{2}, {3}, {}}},
        {"nothing after the first goto or return runs",
         {{1, {"goto B3", "x = 1"}}, {2, {"return", "goto B1"}}, {3, {"return"}}}, {{3}, {}, {}}},
        {"a break's goto, then the branch's own",
         {{1, {"goto B5", "goto B12"}}, {5, {"return"}}, {12, {"return"}}}, {{5}, {}, {}}},
        {"conditional jumps before a return",
         {{2, {"if _t0 goto B5", "if _t1 goto B6", "return c"}}, {5, {"return"}}, {6, {"return"}}},
         {{5, 6}, {}, {}}},
        {"conditional jumps before a goto, a target counted once",
         {{1, {"if a goto B3", "x = 1", "if b goto B3", "goto B4"}}, {2, {}}, {3, {}}, {4, {"return"}}},
         {{3, 4}, {3}, {4}, {}}},
        {"a conditional jump in the middle, then the fall-through",
         {{1, {"if a goto B3", "x = 1"}}, {2, {}}, {3, {"return"}}}, {{3, 2}, {3}, {}}},
        {"a goto after a conditional jump to the same block",
         {{1, {"if a goto B3", "goto B3"}}, {2, {}}, {3, {"return"}}}, {{3}, {3}, {}}},
        {"an exit in the middle ends the block",
         {{1, {"arg 1", "call exit, 1", "goto B3"}}, {2, {}}, {3, {"return"}}}, {{}, {3}, {}}},
        {"the last goto B of a branch is its target",
         {{1, {"if \"goto B9\" goto B2"}}, {2, {"return"}}}, {{2}, {}}},
        {"a call that is not exit falls through",
         {{1, {"call exiting, 0"}}, {2, {"_t0 = call exit2, 0"}}, {3, {"return"}}}, {{2}, {3}, {}}},
        {"\"if\" without a goto is an ordinary instruction",
         {{1, {"iffy = 1"}}, {2, {"if_x = 2"}}, {3, {"return"}}}, {{2}, {3}, {}}},
        {"variables named like the words of a jump are assigned, not jumped with",
         {{1, {"goto = 2", "call = 3", "exit_code = 4", "returned = 1"}}, {2, {"return"}}},
         {{2}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A named, non-const function is needed here, since successorsOf rebuilds it in place.
        IRFunction function = functionOf(c.blocks);
        EXPECT_EQ(successorsOf(function), c.successors);
    }
}

// B1 is the last block at the first rebuild and so has no successor. Once B2 follows it, the next
// rebuild has to give it the fall-through {2}.
TEST(IRFunctionCFG, RebuildReplacesEarlierSuccessors) {
    IRFunction function("f");
    function.addBlock(1).addInstruction("x = 1", false);
    function.rebuildCFG();
    EXPECT_TRUE(function.getBlocks()[0].getSuccessors().empty());
    function.addBlock(2).addInstruction("return", false);
    EXPECT_EQ(successorsOf(function), (std::vector<std::vector<int>>{{2}, {}}));
}

// A jump is read with its target, so one without a block number is no
// instruction at all.
TEST(IRFunctionCFG, BranchWithoutNumberIsAnError) {
    // In four of the texts no digit follows the B directly, and a minus sign does not count as
    // one. The last has digits, but twenty nines exceed even an unsigned 64-bit integer, so the
    // number has to be refused, not wrapped.
    const std::vector<std::string> texts = {"goto B", "goto Bx", "if _t0 goto B", "if c goto B-1",
                                            "goto B99999999999999999999"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        try {
            // Building the function must already throw: nothing here calls rebuildCFG, so a bad
            // target never gets as far as the successor lists.
            functionOf({{1, {text}}});
            // ADD_FAILURE lets the loop go on, so one text wrongly read does not hide the result
            // of the others.
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "unsupported IR instruction: " + text);
        }
    }
}

// Numbers are unique within one function only, so "g" may have its own B3. The blocks keep the
// order they were added in, 3 before 1, and the refused call must leave no third entry.
TEST(IRFunction, DuplicateBlockNumbersAreRefused) {
    IRFunction function("f");
    function.addBlock(3);
    function.addBlock(1);
    try {
        function.addBlock(3);
        FAIL() << "duplicate block accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "duplicate IR basic block B3");
    }
    // ASSERT stops the test here if the size is wrong, before the two lines below index into the
    // list.
    ASSERT_EQ(function.getBlocks().size(), 2u);
    EXPECT_EQ(function.getBlocks()[0].getNumber(), 3);
    EXPECT_EQ(function.getBlocks()[1].getNumber(), 1);

    IRFunction other("g");
    EXPECT_NO_THROW(other.addBlock(3));
}

// Every number stays refused however many blocks follow it, in the function
// and in its copies (functions reach the program by copy), and a refusal
// leaves the blocks as they were.
TEST(IRFunction, EveryEarlierNumberStaysRefused) {
    IRFunction function("f");
    for (int number = 1; number <= 500; ++number) {
        function.addBlock(number);
    }
    // Copied after all 500 blocks are in, so the copy has to bring along whatever addBlock
    // consults to recognise a used number.
    const IRFunction copy = function;
    // The braced list copies both functions and `candidate` copies again, so the 501 added at the
    // end of one round is not seen by the next.
    for (IRFunction candidate : {function, copy}) {
        for (int number : {1, 2, 250, 499, 500}) {
            EXPECT_THROW(candidate.addBlock(number), std::runtime_error) << number;
        }
        ASSERT_EQ(candidate.getBlocks().size(), 500u);
        EXPECT_EQ(candidate.getBlocks().back().getNumber(), 500);
        // A new number is still accepted after five refusals, which shows that they left the
        // function usable.
        EXPECT_EQ(candidate.addBlock(501).getNumber(), 501);
    }
}

TEST(IRProgramPrint, LayoutOfTwoFunctions) {
    IRProgram expected;
    IRFunction& first = expected.addFunction("f");
    // Both instructions go in before the next addBlock, so `entry` is not used once the block list
    // has grown.
    IRBasicBlock& entry = first.addBlock(1);
    entry.addInstruction("param int n", false);
    entry.addInstruction("goto B2", true);
    first.addBlock(2).addInstruction("return", false);
    // A function reference does not survive the next addFunction.
    expected.addFunction("main").addBlock(1).addInstruction("return", false);

    // Instructions are indented by four spaces and a blank line closes each block. The blank line
    // before "goto B2" has another source: the true passed with that instruction.
    const std::string layout =
        "f:\nB1:\n    param int n\n\n    goto B2\n\nB2:\n    return\n\nmain:\nB1:\n    return\n\n";
    EXPECT_EQ(expected.toString(), layout);
    std::ostringstream printed;
    expected.print(printed);
    EXPECT_EQ(printed.str(), layout);

    // The functions are copied out because successorsOf has to change what it is given, while the
    // program itself stays as it was printed.
    IRFunction f = expected.getFunctions()[0];
    IRFunction main = expected.getFunctions()[1];
    EXPECT_EQ(successorsOf(f), (std::vector<std::vector<int>>{{2}, {}}));
    EXPECT_EQ(successorsOf(main), (std::vector<std::vector<int>>{{}}));
}

// A function without blocks still gets its name line and a closing blank line. The flag for a
// blank line holds even for the first instruction of a block, so B2 shows an empty line directly
// below its label, and the empty B1 is a label alone.
TEST(IRProgramPrint, EdgeLayouts) {
    IRProgram empty;
    EXPECT_EQ(empty.toString(), "");

    IRProgram noBlocks;
    noBlocks.addFunction("f");
    EXPECT_EQ(noBlocks.toString(), "f:\n\n");
    noBlocks.addFunction("g");
    EXPECT_EQ(noBlocks.toString(), "f:\n\ng:\n\n");

    IRProgram separatedFirst;
    IRFunction& function = separatedFirst.addFunction("f");
    function.addBlock(1);
    function.addBlock(2).addInstruction("return", true);
    EXPECT_EQ(separatedFirst.toString(), "f:\nB1:\n\nB2:\n\n    return\n\n");

    separatedFirst.clear();
    EXPECT_EQ(separatedFirst.toString(), "");
    EXPECT_TRUE(separatedFirst.getFunctions().empty());
}

// Unlike block numbers, function names are no key: the second "f" is added as its own function and
// printed after the first.
TEST(IRProgram, FunctionNamesMayRepeatAndKeepTheirOrder) {
    IRProgram program;
    program.addFunction("f").addBlock(1);
    program.addFunction("f").addBlock(1);
    ASSERT_EQ(program.getFunctions().size(), 2u);
    EXPECT_EQ(program.toString(), "f:\nB1:\n\nf:\nB1:\n\n");
}

} // namespace
