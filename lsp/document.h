#pragma once

// One open document: its text at the latest version, the index of its
// lines and what the compiler made of it.

#include "lsp/documentAnalysis.h"
#include "lsp/lineIndex.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace CompilerDriver {
class StageThread;
}

namespace lsp {

class Document {
public:
    Document(std::string uri, std::string text, long long version);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Replaces the text and its lines (the analysis is out of date until
    // analyse is called).
    void setText(std::string text, long long version);
    void analyse(CompilerDriver::StageThread& stages);

    const std::string& uri() const { return uri_; }
    const std::string& text() const { return text_; }
    long long version() const { return version_; }
    const LineIndex& lines() const { return lines_; }
    const DocumentAnalysis& analysis() const { return analysis_; }
    // The index of this version, if it parsed.
    const ProgramIndex* index() const;
    // The index of the latest version that parsed: features that only
    // suggest (completion, the outline) go on with it while the text has a
    // syntax error.
    const ProgramIndex* latestIndex() const;

    // A protocol position as a compiler place (1-based line and byte
    // column), if the position is inside the text.
    std::optional<std::pair<int, int>> placeOf(const Position& position,
                                               PositionEncoding encoding) const;
    // A compiler range as a protocol range; an unknown column covers the
    // line's text.
    nlohmann::json rangeOf(const SourceRange& range, PositionEncoding encoding) const;
    nlohmann::json positionOf(int line, int column, PositionEncoding encoding) const;

private:
    std::string uri_;
    std::string text_;
    long long version_;
    LineIndex lines_;
    DocumentAnalysis analysis_;
    std::optional<ProgramIndex> latestIndex_;
};

// The name the compiler's messages would give the document: its path's last
// segment.
std::string fileNameOf(const std::string& uri);

} // namespace lsp
