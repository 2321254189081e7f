#pragma once

#include <string>

// The one channel for errors in the user's program. Each report prints one
// line on standard error and is counted; the driver stops at its gates when
// the count is non-zero.
class Error {
public:
    Error() = delete;

    static void setSourceFile(const std::string& path);
    static const std::string& getSourceFile() { return sourceFile; }
    static bool hasErrors() { return errorCount > 0; }
    // Forgets the errors counted so far, for the next compilation in this
    // process.
    static void clear() { errorCount = 0; }

    static void lexer(const std::string& message, int line);
    static void parser(const std::string& message, int line);
    static void semantic(const std::string& message, int line);

private:
    static void report(const std::string& kind, const std::string& message, int line);

    static std::string sourceFile;
    static int errorCount;
};
