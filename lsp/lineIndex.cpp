/*
 * Splits a text into lines once and then converts between byte offsets, compiler places and
 * protocol positions. Out-of-range input is clamped to the nearest place in the text or line
 * instead of failing. The index keeps a view, not a copy, so the text must outlive it and stay
 * unchanged.
 */
#include "lsp/lineIndex.h"

#include <algorithm>

namespace lsp {
namespace {

// How many bytes the UTF-8 sequence led by `lead` has. A byte that leads
// nothing (a continuation or an invalid byte) counts as one character of
// its own, as editors show it.
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        return 3;
    }
    if (lead >= 0xC2 && lead < 0xE0) {
        return 2;
    }
    return 1;
}

// Code units of the character that starts at `lead` in UTF-16.
int utf16Units(std::size_t sequence) {
    // Characters beyond U+FFFF, the ones UTF-8 writes in four bytes, take a surrogate pair in
    // UTF-16.
    return sequence == 4 ? 2 : 1;
}

} // namespace

LineIndex::LineIndex(std::string_view text) : text_(text) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            starts_.push_back(i + 1);
        }
    }
}

std::string_view LineIndex::lineText(int line) const {
    if (line < 0 || line >= lineCount()) {
        return {};
    }
    const std::size_t start = lineStart(line);
    std::size_t end = line + 1 < lineCount() ? lineStart(line + 1) - 1 : text_.size();
    // The check against start keeps an empty line from looking at a byte before its own start.
    if (end > start && text_[end - 1] == '\r') {
        --end;
    }
    return text_.substr(start, end - start);
}

std::size_t LineIndex::offsetOf(const Position& position, PositionEncoding encoding) const {
    if (position.line >= lineCount()) {
        return text_.size();
    }
    const int line = std::max(position.line, 0);
    const std::string_view bytes = lineText(line);
    if (encoding == PositionEncoding::Utf8) {
        const std::size_t column = static_cast<std::size_t>(std::max(position.character, 0));
        return lineStart(line) + std::min(column, bytes.size());
    }
    std::size_t byte = 0;
    int units = 0;
    // Steps over whole characters: in "aéb", character 2 gives byte 3. A position inside a
    // surrogate pair ends up after the character.
    while (byte < bytes.size() && units < position.character) {
        const std::size_t length =
            std::min(sequenceLength(static_cast<unsigned char>(bytes[byte])), bytes.size() - byte);
        units += utf16Units(length);
        byte += length;
    }
    return lineStart(line) + byte;
}

Position LineIndex::positionOf(std::size_t offset, PositionEncoding encoding) const {
    offset = std::min(offset, text_.size());
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const int line = static_cast<int>(after - starts_.begin()) - 1;
    const std::string_view bytes = lineText(line);
    // An offset within the line end counts as the end of the line's text.
    const std::size_t column = std::min(offset - lineStart(line), bytes.size());
    if (encoding == PositionEncoding::Utf8) {
        return {line, static_cast<int>(column)};
    }
    int units = 0;
    for (std::size_t byte = 0; byte < column;) {
        const std::size_t length =
            std::min(sequenceLength(static_cast<unsigned char>(bytes[byte])), bytes.size() - byte);
        units += utf16Units(length);
        byte += length;
    }
    return {line, units};
}

Position LineIndex::positionOf(int line, int column, PositionEncoding encoding) const {
    const int index = std::clamp(line - 1, 0, lineCount() - 1);
    const std::size_t width = lineText(index).size();
    // Column 0 or less is taken as the line's first byte.
    const std::size_t byte = std::min(static_cast<std::size_t>(std::max(column - 1, 0)), width);
    return positionOf(lineStart(index) + byte, encoding);
}

} // namespace lsp
