#include "shared/error/error.h"

#include <iostream>

std::string Error::sourceFile;
int Error::errorCount = 0;

void Error::setSourceFile(const std::string& path) {
    std::string::size_type separator = path.find_last_of("/\\");
    sourceFile = separator == std::string::npos ? path : path.substr(separator + 1);
}

void Error::lexer(const std::string& message, int line) {
    report("Lexer error", message, line);
}

void Error::parser(const std::string& message, int line) {
    // The parser's bare "syntax error" says nothing the kind does not.
    report("Syntax error", message == "syntax error" ? std::string() : message, line);
}

void Error::semantic(const std::string& message, int line) {
    report("Semantic error", message, line);
}

void Error::report(const std::string& kind, const std::string& message, int line) {
    ++errorCount;
    std::string text = kind;
    if (!sourceFile.empty()) {
        text += " in ";
        text += sourceFile;
    }
    if (line > 0) {
        text += " at line ";
        text += std::to_string(line);
    }
    if (!message.empty()) {
        text += ": ";
        text += message;
    }
    text += '\n';
    std::cerr << text;
}
