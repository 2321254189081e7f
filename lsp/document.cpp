/*
 * Keeps one document's text with its line index and analysis, and converts between the client's
 * zero-based positions and the one-based lines and columns of the analysis. setText replaces the
 * text and the line index but leaves the analysis as it was, so analyse has to follow before
 * index() describes the new text.
 */
#include "lsp/document.h"

#include <algorithm>

namespace lsp {

// lines_ is built from text_, so the class must declare text_ before lines_: members are
// initialised in the order of their declaration.
Document::Document(std::string uri, std::string text, long long version)
    : uri_(std::move(uri)), text_(std::move(text)), version_(version), lines_(text_) {}

void Document::setText(std::string text, long long version) {
    text_ = std::move(text);
    version_ = version;
    lines_ = LineIndex(text_);
}

void Document::analyse(CompilerDriver::StageThread& stages) {
    analysis_ = analyseDocument(text_, fileNameOf(uri_), lines_, stages);
    // A text that yields no index leaves latestIndex_ as it was, so completion still has names
    // while index() returns null.
    if (analysis_.index) {
        latestIndex_ = analysis_.index;
    }
}

const ProgramIndex* Document::index() const {
    return analysis_.index ? &*analysis_.index : nullptr;
}

const ProgramIndex* Document::latestIndex() const {
    return latestIndex_ ? &*latestIndex_ : nullptr;
}

std::optional<std::pair<int, int>> Document::placeOf(const Position& position,
                                                     PositionEncoding encoding) const {
    if (position.line < 0 || position.line >= lines_.lineCount() || position.character < 0) {
        return std::nullopt;
    }
    const std::size_t offset = lines_.offsetOf(position, encoding);
    const int column = static_cast<int>(offset - lines_.lineStart(position.line)) + 1;
    return std::pair{position.line + 1, column};
}

nlohmann::json Document::positionOf(int line, int column, PositionEncoding encoding) const {
    const Position position = lines_.positionOf(line, column, encoding);
    return {{"line", position.line}, {"character", position.character}};
}

nlohmann::json Document::rangeOf(const SourceRange& range, PositionEncoding encoding) const {
    const int line = std::clamp(range.line, 1, lines_.lineCount());
    if (range.firstColumn <= 0) {
        const std::string_view text = lines_.lineText(line - 1);
        // On a blank line nothing is found, and min turns npos into the line's length, which makes
        // the range empty. Four spaces followed by "x = 1;" give columns 5 to 11.
        const std::size_t first = std::min(text.find_first_not_of(" \t"), text.size());
        return {{"start", positionOf(line, static_cast<int>(first) + 1, encoding)},
                {"end", positionOf(line, static_cast<int>(text.size()) + 1, encoding)}};
    }
    // Widens a missing or empty extent to one column: firstColumn 7 with lastColumn 0 gives 7 to
    // 8.
    const int last = std::max(range.lastColumn, range.firstColumn + 1);
    return {{"start", positionOf(line, range.firstColumn, encoding)},
            {"end", positionOf(line, last, encoding)}};
}

std::string fileNameOf(const std::string& uri) {
    const std::size_t slash = uri.find_last_of('/');
    return slash == std::string::npos ? uri : uri.substr(slash + 1);
}

} // namespace lsp
