/*
 * Checks the back end's small helpers for rounding sizes up and for converting strings between IR
 * escapes, raw bytes and assembler escapes.
 */
#include "codegen/textHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TextHelpers, AlignToRoundsUpToTheAlignment) {
    const std::vector<std::pair<int, int>> cases = {{0, 0}, {8, 16}, {16, 16}, {40, 48}, {17, 32}};
    for (const auto& [value, aligned] : cases) {
        EXPECT_EQ(alignTo(value, 16), aligned) << value;
    }
}

TEST(TextHelpers, UnquoteDecodesTheIrEscapes) {
    EXPECT_EQ(unquote(R"("a\tb\"\n")"), "a\tb\"\n");
    EXPECT_EQ(unquote(R"("\\n")"), "\\n");
    // An unknown escape such as \q loses its backslash and keeps the letter; text without quotes
    // comes back unchanged.
    EXPECT_EQ(unquote(R"("\r\q")"), "\rq");
    EXPECT_EQ(unquote("\"\""), "");
    EXPECT_EQ(unquote("plain"), "plain");
}

TEST(TextHelpers, EscapeAssemblyStringEscapesWhatTheAssemblerReads) {
    EXPECT_EQ(escapeAssemblyString("a\tb\"\n"), R"(a\tb\"\n)");
    EXPECT_EQ(escapeAssemblyString("\\\r"), R"(\\\r)");
    // Bytes from 0x80 up and the control byte 0x01 pass through as they are.
    EXPECT_EQ(escapeAssemblyString("caf\xc3\xa9\x01"), "caf\xc3\xa9\x01");
}

} // namespace
