/*
 * Checks how string and double literals are collected, numbered, shared and written to the
 * read-only section. The tests generate whole modules and look mainly at the text of that section,
 * which follows all functions. Two numberings run side by side, .LC for strings and .LCD for
 * doubles, and both are shared by the functions of a program. A literal is identified by its
 * spelling, and the spelling of a double is repeated in a comment beside its bits.
 */
#include "codegenFixture.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using LiteralPools = CodegenTest;

// Returns the text from the section header up to the stack note, header included, or an empty
// string when the module has no read-only section.
std::string readOnlyData(const std::string& assembly) {
    const std::size_t begin = assembly.find("\t.section .rodata\n");
    const std::size_t end = assembly.find("\t.section .note.GNU-stack");
    return begin == std::string::npos ? "" : assembly.substr(begin, end - begin);
}

TEST_F(LiteralPools, LabelsAreListedInByteWiseOrder) {
    std::vector<std::string> instructions;
    // Twelve different strings are needed to reach labels with two digits: compared as text, .LC10
    // comes before .LC2.
    for (int i = 0; i < 12; ++i) {
        instructions.push_back("arg \"s" + std::to_string(i) + "\"");
        instructions.push_back("call print, 1");
    }
    addSimpleFunction(instructions);
    std::string expected = "\t.section .rodata\n";
    for (int i : {0, 1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9}) {
        expected += ".LC" + std::to_string(i) + ":\n\t.string \"s" + std::to_string(i) + "\"\n";
    }
    EXPECT_EQ(readOnlyData(generate()), expected);
}

// Strings are numbered by first appearance in the whole program, before any
// code is written; doubles by first use while instructions are written.
TEST_F(LiteralPools, NumberingFollowsFirstAppearance) {
    declareFunction("g", "void");
    // The strings of f take 0 for "b" and 1 for "a"; g then reuses 1 and adds "c" as 2. The
    // doubles 2.5, 0.5 and 1.0 are numbered in f, so g adds none.
    addSimpleFunction({"_t0 = \"b\" + \"a\"", "_t1 = 2.5 * 0.5", "_t2 = 0.5 + 1.0"});
    addFunction("g", {{1, {"_t0 = \"a\" + \"c\"", "_t1 = 1.0 - 2.5"}}});
    EXPECT_EQ(readOnlyData(generate()),
              "\t.section .rodata\n"
              ".LC0:\n\t.string \"b\"\n"
              ".LC1:\n\t.string \"a\"\n"
              ".LC2:\n\t.string \"c\"\n"
              ".LCD0:\n\t.quad 0x4004000000000000 # 2.5\n"
              ".LCD1:\n\t.quad 0x3fe0000000000000 # 0.5\n"
              ".LCD2:\n\t.quad 0x3ff0000000000000 # 1.0\n");
}

TEST_F(LiteralPools, EqualTextsShareALabelAndOnlyEqualTexts) {
    // 1.0 and 1.00 have the same bits but different spellings, so they get two labels, while the
    // second 1.0 reuses .LCD0.
    addSimpleFunction({"_t0 = 1.0 + 1.00", "_t1 = 1.0 + _t0", "_t2 = \"x\" + \"x\""});
    const std::string assembly = generate();
    EXPECT_THAT(readOnlyData(assembly), HasSubstr(".LC0:\n\t.string \"x\"\n"
                                                  ".LCD0:\n\t.quad 0x3ff0000000000000 # 1.0\n"
                                                  ".LCD1:\n\t.quad 0x3ff0000000000000 # 1.00\n"));
    EXPECT_THAT(assembly, Not(HasSubstr(".LCD2")));
    // The text .LC1 does not occur inside .LCD1, so the second double label cannot disturb this
    // check.
    EXPECT_THAT(assembly, Not(HasSubstr(".LC1")));
}

TEST_F(LiteralPools, StringBytesAreEscapedForTheAssembler) {
    // The raw string holds the escapes as the instruction spells them. They must stay escaped in
    // the output, since the assembler decodes them inside .string.
    addSimpleFunction({R"(arg "a\tb\"\n\\")", "call print, 1"});
    EXPECT_THAT(readOnlyData(generate()), HasSubstr(".LC0:\n\t.string \"a\\tb\\\"\\n\\\\\"\n"));
}

// An instruction and the section contents expected for it, without the header; empty means that no
// section is written.
struct ScanCase {
    std::string instruction;
    std::string data;
};

TEST_F(LiteralPools, TheStringScanHonoursEscapesAndCharacterLiterals) {
    // An escaped quote does not end a string, but a quote after an escaped backslash does. A quote
    // inside a character literal opens no string, so the third row has no literals at all.
    const std::vector<ScanCase> cases = {
        {R"(_t0 = "a\"b" + "c")", ".LC0:\n\t.string \"a\\\"b\"\n.LC1:\n\t.string \"c\"\n"},
        {R"(_t0 = "a\\" + "c")", ".LC0:\n\t.string \"a\\\\\"\n.LC1:\n\t.string \"c\"\n"},
        {R"(_t0 = c == '"')", ""},
        {R"(_t0 = '"' + "x")", ".LC0:\n\t.string \"x\"\n"},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.instruction);
        ProgramBuilder builder;
        builder.addSimpleFunction({c.instruction});
        const std::string data = readOnlyData(builder.generate());
        // The empty case is handled apart because substr throws when the start lies beyond the end
        // of the text.
        EXPECT_EQ(data.empty() ? "" : data.substr(std::string("\t.section .rodata\n").size()),
                  c.data);
    }
}

// The text is refused as it is read, before any code is written for it.
TEST_F(LiteralPools, AnUnterminatedStringFailsBeforeTheFunctionIsWritten) {
    try {
        // The backslash escapes the last quote, so the string never closes. The exception comes
        // from adding the function; no generation is started.
        addSimpleFunction({"_t0 = 1", R"(arg "abc\")"});
        FAIL() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), R"(unterminated string literal in IR instruction: arg "abc\")");
    }
}

// Integer literals in a double context become double constants.
TEST_F(LiteralPools, IntegerLiteralsInDoubleContextsAreInterned) {
    declareFunction("f", "void");
    declareVariable("f", "d", "double");
    // Both uses of 1 share one entry, which keeps the integer spelling in its comment: "# 1", not
    // "# 1.0".
    addFunction("f", {{1, {"_t0 = d + 1", "d = _t0", "_t1 = d - 1"}}});
    const std::string assembly = generate();
    EXPECT_THAT(bodyOf(assembly), HasSubstr(lines({"movsd -24(%rbp), %xmm0",
                                                   "movsd .LCD0(%rip), %xmm1",
                                                   "addsd %xmm1, %xmm0"})));
    EXPECT_THAT(readOnlyData(assembly), HasSubstr(".LCD0:\n\t.quad 0x3ff0000000000000 # 1\n"));
    EXPECT_THAT(assembly, Not(HasSubstr(".LCD1")));
}

} // namespace

namespace {

// A literal and the whole line expected for it in the double pool.
struct BitsCase {
    std::string literal;
    std::string line;
};

// Doubles are written as their exact bits: the assembler reads some decimal
// texts one unit in the last place off (2e+23 among them).
TEST(DoublePool, WritesTheCorrectlyRoundedBits) {
    // The bits can be followed by hand: 5 is 1.25 * 2^2, so the exponent field is 1023 + 2 = 0x401
    // and the fraction begins with 4, giving 0x4014 and zeros. A missing digit before or after the
    // point is accepted, and 7 becomes a double because it is assigned to one.
    const std::vector<BitsCase> cases = {
        {"200000000000000000000000.0", "\t.quad 0x44c52d02c7e14af6 # 200000000000000000000000.0"},
        {"32552918909279090.0", "\t.quad 0x435ce9ad43ff56dc # 32552918909279090.0"},
        {"0.1", "\t.quad 0x3fb999999999999a # 0.1"},
        {"5.", "\t.quad 0x4014000000000000 # 5."},
        {".5", "\t.quad 0x3fe0000000000000 # .5"},
        {"0.0", "\t.quad 0x0000000000000000 # 0.0"},
        {"7", "\t.quad 0x401c000000000000 # 7"},
    };
    for (const BitsCase& c : cases) {
        SCOPED_TRACE(c.literal);
        // With a builder of its own, each literal is the first double of its module and so has the
        // label .LCD0.
        ProgramBuilder builder;
        builder.declareFunction("f", "void");
        builder.declareVariable("f", "d", "double");
        builder.addFunction("f", {{1, {"d = " + c.literal}}});
        EXPECT_THAT(builder.generate(), HasSubstr(".LCD0:\n" + c.line + "\n"));
    }
}

} // namespace
