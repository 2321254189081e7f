#pragma once

#include <string>

// Where a diagnostic points. Columns are 1-based byte offsets within the
// line (a tab or each byte of a multi-byte character is one column);
// lastColumn is one past the token's last byte; 0 means unknown.
struct SourceRange {
    int line = 0;
    int firstColumn = 0;
    int lastColumn = 0;
};

// One report about the user's program, as a listener of the error channel
// or a client of the warnings receives it.
struct Diagnostic {
    enum class Severity { Error, Warning };
    Severity severity = Severity::Error;
    // The word the printed line starts with ("Lexer error", "Syntax error",
    // "Semantic error"), or "Warning".
    std::string kind;
    // Exactly the text printed after the location (empty when none is).
    std::string message;
    SourceRange range;
};

// What a report printed at `line` points at: `range` where it lies on that
// line, else the line with columns unknown (a name may sit on a later line
// than the construct it names).
inline SourceRange rangeOnLine(const SourceRange& range, int line) {
    return range.line == line ? range : SourceRange{line, 0, 0};
}
