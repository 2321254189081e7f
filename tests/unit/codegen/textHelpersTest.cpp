#include "codegen/codeGenerator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
