#pragma once

// Where each line of a document starts, and the conversions between the
// compiler's places (1-based lines, 1-based byte columns) and the
// protocol's (0-based lines, 0-based characters counted in the encoding
// agreed at initialisation). Built once per version of the document; each
// conversion reads only the line it is about.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

enum class PositionEncoding { Utf16, Utf8 };

struct Position {
    int line = 0;
    int character = 0;
    bool operator==(const Position&) const = default;
};

class LineIndex {
public:
    explicit LineIndex(std::string_view text);

    // Lines as the protocol counts them: a final line without a line end
    // counts, and an empty document has one line.
    int lineCount() const { return static_cast<int>(starts_.size()); }

    // The byte offset of a protocol position. A character past the line's
    // end gives the line's end; a line past the last gives the text's end.
    std::size_t offsetOf(const Position& position, PositionEncoding encoding) const;
    // The protocol position of a byte offset (clamped to the text).
    Position positionOf(std::size_t offset, PositionEncoding encoding) const;
    // The protocol position of a compiler place: `line` from 1, `column` a
    // 1-based byte column (the line's end past it).
    Position positionOf(int line, int column, PositionEncoding encoding) const;

    // The bytes of a 0-based line, without its line end.
    std::string_view lineText(int line) const;
    std::size_t lineStart(int line) const { return starts_[static_cast<std::size_t>(line)]; }
    std::string_view text() const { return text_; }

private:
    std::string_view text_;
    std::vector<std::size_t> starts_;
};

} // namespace lsp
