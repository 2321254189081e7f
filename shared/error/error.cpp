/*
 * Funnels lexer, syntax and semantic errors into one step that counts each, then hands it to the
 * listener or prints it on standard error. File name, count and listener are static and so shared
 * by the whole process; the file name must be set before a report is formatted for it to appear in
 * the line.
 */
#include "shared/error/error.h"

#include <iostream>

std::string Error::sourceFile;
int Error::errorCount = 0;
Error::Listener Error::listener;

void Error::setSourceFile(const std::string& path) {
    // Either separator counts, so "src/main.x" leaves "main.x"; a path without one is kept whole.
    std::string::size_type separator = path.find_last_of("/\\");
    sourceFile = separator == std::string::npos ? path : path.substr(separator + 1);
}

void Error::lexer(const std::string& message, int line) {
    lexer(message, SourceRange{line, 0, 0});
}

void Error::parser(const std::string& message, int line) {
    parser(message, SourceRange{line, 0, 0});
}

void Error::semantic(const std::string& message, int line) {
    semantic(message, SourceRange{line, 0, 0});
}

void Error::lexer(const std::string& message, const SourceRange& range) {
    report("Lexer error", message, range);
}

// Only a message equal to "syntax error" is emptied; a longer one that starts with it is kept
// whole.
void Error::parser(const std::string& message, const SourceRange& range) {
    // The parser's bare "syntax error" says nothing the kind does not.
    report("Syntax error", message == "syntax error" ? std::string() : message, range);
}

void Error::semantic(const std::string& message, const SourceRange& range) {
    report("Semantic error", message, range);
}

std::string Error::format(const Diagnostic& diagnostic) {
    std::string text = diagnostic.kind;
    if (!sourceFile.empty()) {
        text += " in ";
        text += sourceFile;
    }
    if (diagnostic.range.line > 0) {
        text += " at line ";
        text += std::to_string(diagnostic.range.line);
    }
    if (!diagnostic.message.empty()) {
        text += ": ";
        text += diagnostic.message;
    }
    return text;
}

void Error::report(const char* kind, const std::string& message, const SourceRange& range) {
    // Counting comes first, so hasErrors() is already true when the listener runs.
    ++errorCount;
    const Diagnostic diagnostic{Diagnostic::Severity::Error, kind, message, range};
    if (listener) {
        listener(diagnostic);
        return;
    }
    // The newline is joined on beforehand so that the whole line goes to the stream in one
    // insertion.
    std::cerr << format(diagnostic) + '\n';
}
