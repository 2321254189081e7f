// The values that string and character literals stand for.
#include "parser/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A byte with no escape of its own stands for itself: 'q' gives q, 'a' is not the bell, '1' starts
// no octal number, and 'N' is not a newline because case counts.
TEST(LiteralDecoder, Escapes) {
    const std::vector<std::pair<char, char>> cases = {
        {'n', '\n'}, {'t', '\t'},  {'r', '\r'}, {'b', '\b'},      {'f', '\f'},
        {'0', '\0'}, {'\\', '\\'}, {'"', '"'},  {'\'', '\''},     {'q', 'q'},
        {'a', 'a'},  {'1', '1'},   {'N', 'N'},  {'\x01', '\x01'},
    };
    for (const auto& [escaped, decoded] : cases) {
        // The byte is printed as a number because some cases, such as '\x01', have no visible
        // character.
        EXPECT_EQ(decodeEscape(escaped), decoded) << "escape of byte " << int(escaped);
    }
}

// The quotes go only as a matching pair, so "a' keeps both its marks and a single quote mark stays
// as it is. Escapes are then read from left to right: in "\\\n" the first two backslashes make
// one, and the third joins the n to make a newline. A backslash with nothing after it stays, even
// where the closing quote that followed it was removed.
TEST(LiteralDecoder, QuotedLiterals) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"("abc")", "abc"},
        {R"("")", ""},
        {R"("a\tb")", "a\tb"},
        {R"("a\"b")", "a\"b"},
        {R"("back\\slash")", "back\\slash"},
        {R"("\q\a")", "qa"},
        {R"("\\\n")", "\\\n"},
        {R"('x')", "x"},
        {R"('\'')", "'"},
        {R"("a')", "\"a'"},
        {R"(")", "\""},
        {"no quotes", "no quotes"},
        {R"(ends in \)", "ends in \\"},
        {R"("ends in \")", "ends in \\"},
        {R"(\)", "\\"},
    };
    for (const auto& [text, decoded] : cases) {
        EXPECT_EQ(decodeQuotedLiteral(text.c_str()), decoded) << "literal " << text;
    }
}

TEST(LiteralDecoder, EscapedNulStaysInTheValue) {
    // The length 3 is spelled out because building the expected string from the bare literal would
    // stop at the NUL and compare with "a".
    EXPECT_EQ(decodeQuotedLiteral(R"("a\0b")"), std::string("a\0b", 3));
}

TEST(LiteralDecoder, AbsentTextIsEmpty) {
    EXPECT_EQ(decodeQuotedLiteral(nullptr), "");
    EXPECT_EQ(decodeCharacterLiteral(nullptr), '\0');
}

// An empty literal '' decodes to NUL, the same value as '\0', so the result alone can't tell the
// two apart.
TEST(LiteralDecoder, CharacterLiterals) {
    const std::vector<std::pair<std::string, char>> cases = {
        {"'a'", 'a'},      {R"('\n')", '\n'}, {R"('\0')", '\0'}, {"''", '\0'},
        {R"('\\')", '\\'}, {R"('\'')", '\''}, {R"('\q')", 'q'},  {"' '", ' '},
    };
    for (const auto& [text, decoded] : cases) {
        EXPECT_EQ(decodeCharacterLiteral(text.c_str()), decoded) << "literal " << text;
    }
}

} // namespace
