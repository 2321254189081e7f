#include "lsp/lineIndex.h"

#include <gtest/gtest.h>

namespace {

using lsp::LineIndex;
using lsp::Position;
using lsp::PositionEncoding;

// "é" is 2 bytes and 1 UTF-16 unit, "€" 3 and 1, "😀" 4 and 2.
const std::string TEXT = "ab\r\n"
                         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z\n"
                         "\n"
                         "last";

TEST(LineIndex, ConvertsBetweenByteOffsetsAndPositionsInBothEncodings) {
    struct Case {
        std::size_t offset;
        Position utf8;
        Position utf16;
    };
    const Case cases[] = {
        {0, {0, 0}, {0, 0}},   {2, {0, 2}, {0, 2}},   // before the line end
        {4, {1, 0}, {1, 0}},   {6, {1, 2}, {1, 1}},   // after é
        {9, {1, 5}, {1, 2}},   {13, {1, 9}, {1, 4}},  // after €, after 😀
        {14, {1, 10}, {1, 5}}, {15, {2, 0}, {2, 0}},  // after z, the empty line
        {16, {3, 0}, {3, 0}},  {20, {3, 4}, {3, 4}},  // the last line has no line end
    };
    const LineIndex index(TEXT);
    EXPECT_EQ(index.lineCount(), 4);
    for (const Case& c : cases) {
        EXPECT_EQ(index.positionOf(c.offset, PositionEncoding::Utf8), c.utf8) << c.offset;
        EXPECT_EQ(index.positionOf(c.offset, PositionEncoding::Utf16), c.utf16) << c.offset;
        EXPECT_EQ(index.offsetOf(c.utf8, PositionEncoding::Utf8), c.offset) << c.offset;
        EXPECT_EQ(index.offsetOf(c.utf16, PositionEncoding::Utf16), c.offset) << c.offset;
    }
}

TEST(LineIndex, ClampsPositionsOutsideTheText) {
    const LineIndex index(TEXT);
    struct Case {
        Position position;
        std::size_t offset;
    };
    const Case cases[] = {
        {{0, 99}, 2},           // past a line's end: before its "\r\n"
        {{1, 3}, 13},           // inside 😀's two units: after it
        {{9, 0}, TEXT.size()},  // past the last line
        {{-1, -1}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(index.offsetOf(c.position, PositionEncoding::Utf16), c.offset)
            << c.position.line << ":" << c.position.character;
    }
    EXPECT_EQ(index.positionOf(999, PositionEncoding::Utf16), (Position{3, 4}));
}

// The compiler's places: 1-based lines, 1-based byte columns.
TEST(LineIndex, ConvertsCompilerPlaces) {
    const LineIndex index(TEXT);
    EXPECT_EQ(index.positionOf(2, 10, PositionEncoding::Utf16), (Position{1, 4}));
    EXPECT_EQ(index.positionOf(2, 10, PositionEncoding::Utf8), (Position{1, 9}));
    EXPECT_EQ(index.positionOf(4, 0, PositionEncoding::Utf16), (Position{3, 0}));
    EXPECT_EQ(index.positionOf(7, 1, PositionEncoding::Utf16), (Position{3, 0}));
}

// Bytes that are not UTF-8 count as one character each, as editors show
// them, and a sequence cut off by the line's end does not run past it.
TEST(LineIndex, InvalidUtf8CountsAByteACharacter) {
    const LineIndex index("\xFF\x80" "a\xF0\x9F\nb");
    EXPECT_EQ(index.positionOf(3, PositionEncoding::Utf16), (Position{0, 3}));
    EXPECT_EQ(index.positionOf(5, PositionEncoding::Utf16), (Position{0, 4}));
    EXPECT_EQ(index.offsetOf({0, 9}, PositionEncoding::Utf16), 5u);
    EXPECT_EQ(index.offsetOf({1, 1}, PositionEncoding::Utf16), 7u);
}

TEST(LineIndex, AnEmptyTextHasOneEmptyLine) {
    const LineIndex index("");
    EXPECT_EQ(index.lineCount(), 1);
    EXPECT_EQ(index.lineText(0), "");
    EXPECT_EQ(index.offsetOf({0, 5}, PositionEncoding::Utf16), 0u);
}

} // namespace
