#include "codegenFixture.h"

#include <algorithm>
#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using FramePlanning = CodegenTest;

std::string frameLine(const std::string& assembly) {
    const std::size_t at = assembly.find("\tsubq $");
    return at == std::string::npos ? "" : assembly.substr(at, assembly.find('\n', at) - at);
}

// _t0, a (3 elements) and x, in byte-wise order, from -8(%rbp) downwards.
TEST_F(FramePlanning, SlotsRunDownwardsInNameOrder) {
    declareFunction("f", "void");
    declareArray("f", "a", "int", 3);
    declareVariable("f", "x", "int");
    addFunction("f", {{1, {"x = a[2]", "_t0 = x"}}});
    const std::string assembly = generate();
    EXPECT_EQ(frameLine(assembly), "\tsubq $48, %rsp");
    EXPECT_EQ(bodyOf(assembly), lines({"movq $2, %r11", "leaq -32(%rbp), %r10",
                                       "movq (%r10,%r11,8), %rax", "movq %rax, -40(%rbp)",
                                       "movq -40(%rbp), %rax", "movq %rax, -8(%rbp)"}));
}

struct FrameCase {
    std::vector<std::string> instructions;
    std::string frame;
};

TEST(FrameSize, IsTheSlotsRoundedUpTo16) {
    const std::vector<FrameCase> cases = {
        {{"return"}, ""},
        {{"_t0 = 1"}, "\tsubq $16, %rsp"},
        {{"_t0 = 1", "_t1 = 2"}, "\tsubq $16, %rsp"},
        {{"_t0 = _t1 + _t2"}, "\tsubq $32, %rsp"},
        {{"_t0 = _t0", "_t0 = _t0"}, "\tsubq $16, %rsp"},
    };
    for (const FrameCase& c : cases) {
        ProgramBuilder builder;
        builder.addSimpleFunction(c.instructions);
        EXPECT_EQ(frameLine(builder.generate()), c.frame) << c.instructions[0];
    }
}

// Uppercase sorts before "_", and "_" before lowercase.
TEST_F(FramePlanning, UppercaseNamesLieAboveTemporariesAboveLowercase) {
    addSimpleFunction({"_t0 = Z", "a = _t0"});
    EXPECT_EQ(bodyOf(generate()), lines({"movq -8(%rbp), %rax", "movq %rax, -16(%rbp)",
                                         "movq -16(%rbp), %rax", "movq %rax, -24(%rbp)"}));
}

// Names that share their first eight bytes, or of which one begins the
// other, still take the byte-wise order.
TEST_F(FramePlanning, NamesSharingALongPrefixKeepByteWiseOrder) {
    addSimpleFunction({"abcdefghb = 1", "abcdefgi = 2", "abcdefgha = 3", "abc = 4",
                       "abcdefgh = 5", "abcdefghA = 6"});
    EXPECT_EQ(bodyOf(generate()),
              lines({"movq $1, %rax", "movq %rax, -40(%rbp)", "movq $2, %rax",
                     "movq %rax, -48(%rbp)", "movq $3, %rax", "movq %rax, -32(%rbp)",
                     "movq $4, %rax", "movq %rax, -8(%rbp)", "movq $5, %rax",
                     "movq %rax, -16(%rbp)", "movq $6, %rax", "movq %rax, -24(%rbp)"}));
}

// The lowering's temporaries are found by their number; names that only
// look like one ("_t", a leading zero, a letter after the digits, a number
// too large to be a temporary of this function) are found by name, and
// all of them still take the byte-wise order.
TEST_F(FramePlanning, TemporariesAndNamesLikeThemKeepByteWiseOrder) {
    addSimpleFunction({"_t2 = 1", "_t10 = 2", "_t1x = 3", "_t1 = 4", "_t01 = 5",
                       "_t99999999999 = 6", "_t0 = 7", "_t = 8", "_t10 = _t1"});
    EXPECT_EQ(bodyOf(generate()),
              lines({"movq $1, %rax", "movq %rax, -56(%rbp)", "movq $2, %rax",
                     "movq %rax, -40(%rbp)", "movq $3, %rax", "movq %rax, -48(%rbp)",
                     "movq $4, %rax", "movq %rax, -32(%rbp)", "movq $5, %rax",
                     "movq %rax, -24(%rbp)", "movq $6, %rax", "movq %rax, -64(%rbp)",
                     "movq $7, %rax", "movq %rax, -16(%rbp)", "movq $8, %rax",
                     "movq %rax, -8(%rbp)", "movq -32(%rbp), %rax", "movq %rax, -40(%rbp)"}));
}

// Temporaries by the hundred, all of them or a sparse set, across the
// places where a number gains a digit: each slot is where the sorted names
// put it.
TEST(TemporarySlots, TakeTheSortedOrderOfTheirNames) {
    const auto everyNumber = [](int count, int step) {
        std::vector<int> numbers;
        for (int number = 0; number < count; number += step) {
            numbers.push_back(number);
        }
        return numbers;
    };
    const std::vector<std::vector<int>> cases = {
        everyNumber(1, 1),   everyNumber(10, 1),   everyNumber(11, 1),
        everyNumber(100, 1), everyNumber(101, 1),  everyNumber(150, 7),
        {9, 19, 99, 100},    {1, 10, 100, 1000},   {3, 29, 30, 299, 300},
    };
    for (const std::vector<int>& numbers : cases) {
        std::vector<std::string> instructions;
        std::vector<std::string> names;
        for (int number : numbers) {
            names.push_back("_t" + std::to_string(number));
            instructions.push_back(names.back() + " = " + std::to_string(number));
        }
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const auto rank = std::find(sorted.begin(), sorted.end(), names[i]) - sorted.begin();
            expected.push_back("movq $" + std::to_string(numbers[i]) + ", %rax");
            expected.push_back("movq %rax, " + std::to_string(-8 * (rank + 1)) + "(%rbp)");
        }
        ProgramBuilder builder;
        builder.addSimpleFunction(instructions);
        EXPECT_EQ(ProgramBuilder::bodyOf(builder.generate()), ProgramBuilder::lines(expected))
            << names.size() << " temporaries, the last " << names.back();
    }
}

// A declared variable named like a temporary keeps its declared type.
TEST_F(FramePlanning, AVariableNamedLikeATemporaryKeepsItsType) {
    declareFunction("f", "void");
    declareVariable("f", "_t1", "double");
    addFunction("f", {{1, {"_t0 = _t1"}}});
    EXPECT_EQ(bodyOf(generate()), lines({"movsd -16(%rbp), %xmm0", "movsd %xmm0, -8(%rbp)"}));
}

// A declared variable named like a block shares its slot with the block
// name of a jump, which is made only for the look-up.
TEST_F(FramePlanning, AVariableNamedLikeABlockIsOneSlot) {
    declareFunction("f", "void");
    declareVariable("f", "B2", "int");
    addFunction("f", {{1, {"goto B2"}}, {2, {"B2 = 1", "_t0 = B2"}}});
    const std::string assembly = generate();
    EXPECT_EQ(frameLine(assembly), "\tsubq $16, %rsp");
    EXPECT_THAT(assembly, HasSubstr(lines({"movq $1, %rax", "movq %rax, -8(%rbp)",
                                           "movq -8(%rbp), %rax", "movq %rax, -16(%rbp)"})));
}

// Callees get a slot too (it is never used), but keywords, block names and
// the inside of literals do not.
TEST_F(FramePlanning, ScansNamesOutsideKeywordsBlocksAndLiterals) {
    declareFunction("f", "void");
    addFunction("f", {{1, {"arg \"x y z\"", "call print, 1", "_t0 = 'a'", "_t1 = '\\n'",
                           "if _t0 goto B2", "_t2 = inttostring _t1"}},
                      {2, {"return"}}});
    const std::string assembly = generate();
    // _t0, _t1, _t2 and print.
    EXPECT_EQ(frameLine(assembly), "\tsubq $32, %rsp");
    EXPECT_THAT(bodyOf(assembly), HasSubstr(lines({"movq $97, %rax", "movq %rax, -8(%rbp)",
                                                   "movq $10, %rax", "movq %rax, -16(%rbp)"})));
}

// A callee is one slot with the name it is spelled like, declared or
// not, and none where it is spelled like a word of the IR.
TEST(CalleeSlots, AreSharedWithTheNameOfTheirSpelling) {
    const std::vector<FrameCase> cases = {
        {{"_t0 = 1", "_t1 = 2", "call h, 0"}, "\tsubq $32, %rsp"},
        {{"_t0 = 1", "_t1 = 2", "call _t1, 0"}, "\tsubq $16, %rsp"},
        {{"_t0 = 1", "_t1 = 2", "call _t1, 0", "_t2 = call _t1, 0"}, "\tsubq $32, %rsp"},
        {{"_t0 = 1", "_t1 = 2", "call goto, 0"}, "\tsubq $16, %rsp"},
        {{"_t0 = 1", "call h, 0", "call h, 0"}, "\tsubq $16, %rsp"},
    };
    for (const FrameCase& c : cases) {
        ProgramBuilder builder;
        builder.addSimpleFunction(c.instructions);
        EXPECT_EQ(frameLine(builder.generate()), c.frame) << c.instructions.back();
    }
}

TEST_F(FramePlanning, ADeclaredCalleeSharesTheSlotOfItsName) {
    declareFunction("f", "void");
    declareVariable("f", "g", "int");
    addFunction("f", {{1, {"call g, 0", "_t0 = 2", "g = _t0"}}});
    const std::string assembly = generate();
    EXPECT_EQ(frameLine(assembly), "\tsubq $16, %rsp");
    EXPECT_THAT(assembly, HasSubstr(lines({"movq -8(%rbp), %rax", "movq %rax, -16(%rbp)"})));
}

TEST_F(FramePlanning, VariablesNamedLikeKeywordsOrBlocksHaveNoSlot) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"B12 = 1", "no stack slot for IR value: B12"},
        {"_t0 = param", "unknown IR value: param"},
        {"goto = 1", "no stack slot for IR value: goto"},
        {"_t0 = B12 + 1", "unknown IR value: B12"},
        {"_t0 = a.b + a.b", "unknown IR value: a.b"},
    };
    for (const auto& [instruction, message] : cases) {
        ProgramBuilder builder;
        builder.addSimpleFunction({instruction});
        EXPECT_EQ(builder.generationError(), message) << instruction;
    }
}

TEST_F(FramePlanning, BIsAName) {
    addSimpleFunction({"B = 1"});
    EXPECT_EQ(bodyOf(generate()), lines({"movq $1, %rax", "movq %rax, -8(%rbp)"}));
}

TEST_F(FramePlanning, ArraysNeedAPositiveSize) {
    declareFunction("f", "void");
    declareArray("f", "empty", "int", 0);
    addFunction("f", {{1, {"empty[0] = 1"}}});
    EXPECT_EQ(generationError(), "array has no positive compile-time size: empty");
}

TEST_F(FramePlanning, BlockAndReturnLabelsCarryTheFunctionName) {
    addFunction("f", {{1, {"goto B12"}}, {12, {"return"}}});
    declareFunction("f", "void");
    const std::string assembly = generate();
    EXPECT_THAT(assembly, HasSubstr(".Lf_B1:\n\tjmp .Lf_B12\n.Lf_B12:\n\tjmp .Lf_return\n.Lf_return:\n"));
}

// Declared types come from the function's own scope only.
TEST_F(FramePlanning, TypesComeFromTheFunctionsScope) {
    declareFunction("f", "void");
    declareFunction("g", "void");
    declareVariable("g", "d", "double");
    addFunction("f", {{1, {"_t0 = d"}}});
    EXPECT_THAT(bodyOf(generate()), HasSubstr("movq -16(%rbp), %rax"));
    EXPECT_THAT(generate(), Not(HasSubstr("movsd")));
}

} // namespace

namespace {

struct FrameLimitCase {
    int length;
    std::string outcome;
};

// Every slot must be a 32-bit displacement from %rbp and the frame one
// 32-bit immediate; a larger frame is refused instead of wrapping around.
TEST(FrameLimit, LargestFrameFitsAndLargerOnesAreRefused) {
    const std::vector<FrameLimitCase> cases = {
        {268435454, "\tsubq $2147483632, %rsp"},
        {268435455, "stack frame too large in function f"},
        {2147483647, "stack frame too large in function f"},
    };
    for (const FrameLimitCase& c : cases) {
        SCOPED_TRACE(c.length);
        ProgramBuilder builder;
        builder.declareFunction("f", "void");
        builder.declareArray("f", "a", "int", c.length);
        builder.addFunction("f", {{1, {"a[0] = 1"}}});
        const std::string error = builder.generationError();
        EXPECT_EQ(error.empty() ? frameLine(builder.generate()) : error, c.outcome);
    }
}

} // namespace
