#pragma once

#include "shared/error/diagnostic.h"

#include <functional>
#include <string>
#include <utility>

// The one channel for errors in the user's program. Each report is counted
// and goes to the listener if one is set, otherwise as one line on standard
// error; the driver stops at its gates when the count is non-zero.
class Error {
public:
    using Listener = std::function<void(const Diagnostic&)>;

    Error() = delete;

    static void setSourceFile(const std::string& path);
    static const std::string& getSourceFile() { return sourceFile; }
    static bool hasErrors() { return errorCount > 0; }
    // Forgets the errors counted so far, for the next compilation in this
    // process.
    static void clear() { errorCount = 0; }
    // An empty listener sends the reports to standard error again.
    static void setListener(Listener newListener) { listener = std::move(newListener); }

    // A line alone stands for a range with unknown columns.
    static void lexer(const std::string& message, int line);
    static void parser(const std::string& message, int line);
    static void semantic(const std::string& message, int line);
    static void lexer(const std::string& message, const SourceRange& range);
    static void parser(const std::string& message, const SourceRange& range);
    static void semantic(const std::string& message, const SourceRange& range);

    // The line a diagnostic prints as: "<kind> in <file> at line N: <message>",
    // each part left out when empty (the line when not positive).
    static std::string format(const Diagnostic& diagnostic);

private:
    static void report(const char* kind, const std::string& message, const SourceRange& range);

    static std::string sourceFile;
    static int errorCount;
    static Listener listener;
};
