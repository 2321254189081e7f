// Each pass on small functions written as IR text.
#include "optimizerFixture.h"

namespace {

using namespace Optimizer;

TEST(ConstantPropagation, FoldsWhatABlockShowsAndStopsAtARewrite) {
    EXPECT_EQ(afterPass(propagateConstants, R"(
B1:
    _t0 = 3 * 4
    x = _t0
    _t1 = x + 1
    x = y
    _t2 = x + 1
    return _t2
)"),
              R"(B1:
    _t0 = 12
    x = 12
    _t1 = 13
    x = y
    _t2 = x + 1
    return _t2

)");
}

TEST(ConstantPropagation, KnowsNothingAcrossBlocks) {
    EXPECT_EQ(afterPass(propagateConstants, R"(B1:
    i = 2
    _t0 = a[i]
    if c goto B3

B2:
    _t1 = i + 1

B3:
    return i
)"),
              R"(B1:
    i = 2
    _t0 = a[2]
    if c goto B3

B2:
    _t1 = i + 1

B3:
    return i

)");
}

// x + 0 and the like become copies of x; what may differ from x, or trap,
// stays an operation.
TEST(ConstantPropagation, IntegerIdentitiesBecomeCopies) {
    const struct {
        const char* operation;
        // The copy's source, or nullptr where the operation stays.
        const char* copied;
    } cases[] = {
        {"x + 0", "x"},
        {"0 + x", "x"},
        {"x - 0", "x"},
        {"x * 1", "x"},
        {"1 * x", "x"},
        {"x + -0", "x"},
        {"0 - x", nullptr},
        {"1 - x", nullptr},
        {"x / 1", nullptr},    // division is left alone
        {"x * 0", nullptr},
        {"x + 1", nullptr},    // a double's or a character's ++ among them
        {"x - 1", nullptr},
        {"d + 0.0", nullptr},  // -0.0 + 0.0 is +0.0
        {"d * 1.0", nullptr},
        {"0.0 + d", nullptr},
        {"a[i] + 0", nullptr},
        {"s + \"\"", nullptr},
        {"b && 1", nullptr},
        {"x < 0", nullptr},
    };
    for (const auto& c : cases) {
        const std::string operation = std::string("    _t0 = ") + c.operation + "\n";
        const std::string expected =
            c.copied ? std::string("    _t0 = ") + c.copied + "\n" : operation;
        EXPECT_EQ(afterPass(propagateConstants, "B1:\n" + operation),
                  "B1:\n" + expected + "\n")
            << c.operation;
    }
}

// A folded operation is still its source line's work: -g's line table
// keeps the line.
TEST(ConstantPropagation, AFoldedOperationKeepsItsLine) {
    Function function = parseFunction("f", R"(B1:
    _t0 = 3 * 4
    _t1 = x + 0
    return _t0
)");
    std::vector<Instruction>& code = function.blocks[0].instructions;
    code[0].code.line = 7;
    code[1].code.line = 8;
    ASSERT_TRUE(propagateConstants(function));
    EXPECT_EQ(code[0].code.form, IRForm::Copy);
    EXPECT_EQ(code[0].code.line, 7);
    EXPECT_EQ(code[1].code.form, IRForm::Copy);
    EXPECT_EQ(code[1].code.line, 8);
}

TEST(ConstantPropagation, ComparisonsBecomeBooleansAndDivisionByZeroStays) {
    EXPECT_EQ(afterPass(propagateConstants, R"(
B1:
    _t0 = 1 < 2
    b = _t0
    _t1 = 5 / 0
    _t2 = - 1.5
    return _t1
)"),
              R"(B1:
    _t0 = true
    b = true
    _t1 = 5 / 0
    _t2 = -1.5
    return _t1

)");
}

TEST(CopyPropagation, ReadsTheSourceUntilEitherIsWritten) {
    EXPECT_EQ(afterPass(propagateCopies, R"(
B1:
    x = y
    _t0 = x + x
    y = 1
    _t1 = x * 2
    x = z
    z = 3
    return x
)"),
              R"(B1:
    x = y
    _t0 = y + y
    y = 1
    _t1 = x * 2
    x = z
    z = 3
    return x

)");
}

TEST(CommonSubexpressions, ReusesAValueWhileItsOperandsAndHolderStand) {
    EXPECT_EQ(afterPass(eliminateCommonSubexpressions, R"(
B1:
    _t0 = a * b
    _t1 = a * b
    a = 1
    _t2 = a * b
    _t3 = - c
    _t4 = - c
    _t3 = 0
    _t5 = - c
)"),
              R"(B1:
    _t0 = a * b
    _t1 = _t0
    a = 1
    _t2 = a * b
    _t3 = - c
    _t4 = _t3
    _t3 = 0
    _t5 = - c

)");
}

TEST(CommonSubexpressions, LeavesStringsElementsAndSelfUpdatesAlone) {
    // Two joins or two conversions make two strings, which compare unequal.
    const std::string text = R"(B1:
    _t0 = s + t
    _t1 = s + t
    _t2 = inttostring n
    _t3 = inttostring n
    _t4 = a[i] * 2
    _t5 = a[i] * 2
    x = x - 1
    _t6 = x - 1

)";
    EXPECT_EQ(afterPass(eliminateCommonSubexpressions, text), text);
}

TEST(DeadCode, RemovesUnreadWritesAndWhatOnlyTheyRead) {
    EXPECT_EQ(afterPass(removeDeadCode, R"(
B1:
    param int p

    _t0 = p + 1
    _t1 = _t0 * 2
    x = _t1
    _t2 = inttostring p
    y = 5

B2:
    return y
)"),
              R"(B1:
    param int p

    y = 5

B2:
    return y

)");
}

TEST(DeadCode, KeepsEveryWriteWithAnotherEffect) {
    // Calls, arguments, element accesses (their bounds checks) and a
    // division that may trap stay even when their results are unread.
    const std::string text = R"(B1:
    _t0 = call g, 0
    arg 1
    call h, 1
    _t1 = a[i]
    _t2 = 1 + a[i]
    a[2] = 7
    _t3 = 1 / d
    _t4 = 1 / 0
    return

)";
    EXPECT_EQ(afterPass(removeDeadCode, text), text);
    EXPECT_EQ(afterPass(removeDeadCode, "B1:\n    _t0 = x / 2\n    _t1 = y / 2.0\n"), "B1:\n\n");
}

// Within a block, a write that the block writes over before anything reads
// it goes, even if a later block reads the name.
TEST(DeadCode, AWriteOverwrittenInItsBlockGoes) {
    EXPECT_EQ(afterPass(removeDeadCode, R"(
B1:
    _iv0 = 0
    _iv0 = column
    x = 1
    _t0 = 2 * y
    x = _t0
    x = 3

B2:
    arg _iv0
    arg x
    call f, 2
)"),
              R"(B1:
    _iv0 = column
    x = 3

B2:
    arg _iv0
    arg x
    call f, 2

)");
}

// Each write here is read, or may be, before the next write of its name;
// or has another effect.
TEST(DeadCode, KeepsAWriteReadBeforeItIsWrittenOver) {
    const char* const cases[] = {
        // Read as a value, as an index, by the write itself.
        "B1:\n    x = 1\n    y = x\n    x = 2\n    arg x\n    arg y\n    call f, 2\n\n",
        "B1:\n    i = 1\n    _t0 = a[i]\n    i = 2\n    return i\n\n",
        "B1:\n    i = 1\n    a[i] = 0\n    i = 2\n    return i\n\n",
        "B1:\n    x = 1\n    x = x + 1\n    return x\n\n",
        // A later block may read it: the jump leaves before the rewrite.
        "B1:\n    x = 1\n    if c goto B3\n    x = 2\n\nB3:\n    return x\n\n",
        "B1:\n    x = 1\n    goto B3\n    x = 2\n\nB3:\n    return x\n\n",
        // Calls, element reads and divisions that may trap.
        "B1:\n    x = call g, 0\n    x = a[i]\n    x = 1 / d\n    x = 2\n    return x\n\n",
    };
    for (const char* text : cases) {
        EXPECT_EQ(afterPass(removeDeadCode, text), text) << text;
    }
}

TEST(DeadCode, AnEmptyLineBeforeARemovedInstructionMovesOn) {
    EXPECT_EQ(afterPass(removeDeadCode, "B1:\n    param int p\n\n    _t0 = p\n    return p\n"),
              "B1:\n    param int p\n\n    return p\n\n");
}

TEST(BranchFolding, LiteralConditionsAndCodeAfterAJump) {
    EXPECT_EQ(afterPass(foldBranches, R"(
B1:
    if false goto B3
    if true goto B4
    x = 1

B2:
    if 0 goto B2
    if 2 goto B3
    goto B4

B3:
    if 'a' goto B4
    if c goto B4
    return
    return
)"),
              R"(B1:
    goto B4

B2:
    goto B3

B3:
    if 'a' goto B4
    if c goto B4
    return

)");
}

TEST(UnreachableBlocks, KeepsWhatJumpsAndFallThroughReach) {
    EXPECT_EQ(afterPass(removeUnreachableBlocks, R"(
B1:
    if c goto B5

B2:

B3:
    goto B6

B4:
    x = 1

B5:
    return

B7:
    goto B4

B6:
    return 1
)"),
              R"(B1:
    if c goto B5

B2:

B3:
    goto B6

B5:
    return

B6:
    return 1

)");
}

TEST(UnreachableBlocks, TheEntryStaysEvenIfNothingJumpsThere) {
    EXPECT_EQ(afterPass(removeUnreachableBlocks, "B3:\n    return\n\nB1:\n    goto B3\n"),
              "B3:\n    return\n\n");
}

TEST(BlockMerging, JoinsBlocksEnteredOnlyByFallingThrough) {
    EXPECT_EQ(afterPass(mergeBlocks, R"(
B1:
    x = 1
    goto B2

B2:
    if c goto B4

B3:
    y = 2

B4:
    goto B6

B5:
    return

B6:
    return x
)"),
              R"(B1:
    x = 1
    if c goto B4
    y = 2

B4:
    goto B6

B5:
    return

B6:
    return x

)");
}

TEST(Pipeline, AFoldedConditionRemovesTheBranchNotTaken) {
    EXPECT_EQ(optimized(R"(
B1:
    _t0 = 2 > 1
    if _t0 goto B3

B2:
    _t1 = call g, 0
    goto B4

B3:
    x = 7

B4:
    _t2 = x
    return _t2
)"),
              "B1:\n    return 7\n\n");
}

TEST(Pipeline, ValuesKeepTheKindThatPicksTheirCodePath) {
    // The back end picks the double path and string joins by the operands'
    // types: what is carried in is a literal of the same kind, and a
    // negated double zero is no literal that could be written exactly.
    EXPECT_EQ(optimized(R"(
B1:
    _t0 = - 1.5
    d = _t0
    _t1 = d * 2
    _t2 = - 0.0
    s = "a"
    _t3 = s + _t1
    _t4 = 1 == 1
    _t5 = _t4 && 1
    arg _t2
    arg _t3
    arg _t5
    call f, 3
)"),
              R"(B1:
    _t1 = -1.5 * 2
    _t2 = - 0.0
    _t3 = "a" + _t1
    arg _t2
    arg _t3
    arg true
    call f, 3

)");
}

TEST(Pipeline, ALongChainOfDeadTemporariesGoesInOneRound) {
    std::string text = "B1:\n    _t0 = p\n";
    for (int i = 1; i < 2000; ++i) {
        text += "    _t" + std::to_string(i) + " = _t" + std::to_string(i - 1) + " * p\n";
    }
    Function function = parseFunction("f", text);
    EXPECT_TRUE(removeDeadCode(function));
    EXPECT_TRUE(function.blocks.front().instructions.empty());
}

} // namespace
