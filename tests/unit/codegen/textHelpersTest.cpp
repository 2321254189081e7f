#include "codegen/codeGenerator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Classification {
    std::string text;
    bool integer;
    bool decimal;
    bool string;
};

TEST(TextHelpers, ClassifiesLiterals) {
    const std::vector<Classification> cases = {
        {"42", true, false, false},
        {"-7", true, false, false},
        {"+3", true, false, false},
        {"", false, false, false},
        {"-", false, false, false},
        {"+-1", false, false, false},
        {"2.5", false, true, false},
        {"-0.5", false, true, false},
        {"5.", false, true, false},
        {".5", false, true, false},
        {".", false, false, false},
        {"1e3", false, false, false},
        {"1.2.3", false, false, false},
        {"100000000000000000000.0", false, true, false},
        {"\"\"", false, false, true},
        {"\"a\" + \"b\"", false, false, true},
        {"\"", false, false, false},
        {"'a'", false, false, false},
    };
    for (const Classification& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CodeGenerator::isIntegerLiteral(c.text), c.integer);
        EXPECT_EQ(CodeGenerator::isDoubleLiteral(c.text), c.decimal);
        EXPECT_EQ(CodeGenerator::isStringLiteral(c.text), c.string);
    }
}

TEST(TextHelpers, TrimRemovesOnlyOuterWhiteSpace) {
    EXPECT_EQ(CodeGenerator::trim("  a b\t\r\n"), "a b");
    EXPECT_EQ(CodeGenerator::trim(" \t\r\n"), "");
    EXPECT_EQ(CodeGenerator::trim(""), "");
    EXPECT_EQ(CodeGenerator::trim("x"), "x");
}

struct ArrayAccess {
    std::string text;
    bool matches;
    std::string name;
    std::string index;
};

TEST(TextHelpers, ParsesArrayAccesses) {
    const std::vector<ArrayAccess> cases = {
        {"a[i]", true, "a", "i"},
        {"scores[0]", true, "scores", "0"},
        {"a [ i ]", true, "a", "i"},
        {"a[b[1]]", true, "a", "b[1]"},
        {"_t0[x]", true, "_t0", "x"},
        {"a[ ]", true, "a", ""},
        {"a[]", false, "", ""},
        {"a", false, "", ""},
        {"1a[2]", false, "", ""},
        {"a[2] ", false, "", ""},
        {"a[2]b", false, "", ""},
        {"a.b[2]", false, "", ""},
    };
    for (const ArrayAccess& c : cases) {
        SCOPED_TRACE(c.text);
        std::string name = "untouched";
        std::string index = "untouched";
        ASSERT_EQ(CodeGenerator::parseArrayAccess(c.text, name, index), c.matches);
        EXPECT_EQ(name, c.matches ? c.name : "untouched");
        EXPECT_EQ(index, c.matches ? c.index : "untouched");
    }
}

TEST(TextHelpers, AlignToRoundsUpToTheAlignment) {
    const std::vector<std::pair<int, int>> cases = {{0, 0}, {8, 16}, {16, 16}, {40, 48}, {17, 32}};
    for (const auto& [value, aligned] : cases) {
        EXPECT_EQ(CodeGenerator::alignTo(value, 16), aligned) << value;
    }
}

TEST(TextHelpers, UnquoteDecodesTheIrEscapes) {
    EXPECT_EQ(CodeGenerator::unquote(R"("a\tb\"\n")"), "a\tb\"\n");
    EXPECT_EQ(CodeGenerator::unquote(R"("\\n")"), "\\n");
    EXPECT_EQ(CodeGenerator::unquote(R"("\r\q")"), "\rq");
    EXPECT_EQ(CodeGenerator::unquote("\"\""), "");
    EXPECT_EQ(CodeGenerator::unquote("plain"), "plain");
}

TEST(TextHelpers, EscapeAssemblyStringEscapesWhatTheAssemblerReads) {
    EXPECT_EQ(CodeGenerator::escapeAssemblyString("a\tb\"\n"), R"(a\tb\"\n)");
    EXPECT_EQ(CodeGenerator::escapeAssemblyString("\\\r"), R"(\\\r)");
    EXPECT_EQ(CodeGenerator::escapeAssemblyString("caf\xc3\xa9\x01"), "caf\xc3\xa9\x01");
}

} // namespace
