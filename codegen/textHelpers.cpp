// Small text helpers every part of the back end uses to read operands and to
// write the string pool.
#include "codegen/codeGenerator.h"

namespace {

bool isTrimmedSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// \s for the ASCII range, as parseArrayAccess's pattern reads it.
bool isPatternSpace(char c) { return isTrimmedSpace(c) || c == '\v' || c == '\f'; }

bool isIdentifierStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isWordChar(char c) { return isIdentifierStart(c) || isDigit(c); }

// Where the digits after an optional single sign begin.
std::size_t afterSign(std::string_view text) {
    return !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
}

} // namespace

char CodeGenerator::decodeIrEscape(char c) {
    switch (c) {
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return c;
    }
}

std::string CodeGenerator::trim(const std::string& text) { return std::string(trimView(text)); }

// [+-]?[0-9]+
bool CodeGenerator::isIntegerLiteral(std::string_view text) {
    const std::size_t start = afterSign(text);
    if (start == text.size()) {
        return false;
    }
    for (std::size_t i = start; i < text.size(); ++i) {
        if (!isDigit(text[i])) {
            return false;
        }
    }
    return true;
}

// [+-]? then digits with exactly one ".", and at least one digit.
bool CodeGenerator::isDoubleLiteral(std::string_view text) {
    int points = 0;
    int digits = 0;
    for (std::size_t i = afterSign(text); i < text.size(); ++i) {
        if (text[i] == '.') {
            ++points;
        } else if (isDigit(text[i])) {
            ++digits;
        } else {
            return false;
        }
    }
    return points == 1 && digits > 0;
}

bool CodeGenerator::isStringLiteral(std::string_view text) {
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

bool CodeGenerator::parseArrayAccess(const std::string& text, std::string& name,
                                     std::string& index) {
    std::string_view nameView, indexView;
    if (!parseArrayAccess(std::string_view(text), nameView, indexView)) {
        return false;
    }
    name = nameView;
    index = indexView;
    return true;
}

// ^([A-Za-z_]\w*)\s*\[\s*(.+)\s*\]$ — the index is everything between the
// first "[" and the final "]", so a nested access stays whole.
bool CodeGenerator::parseArrayAccess(std::string_view text, std::string_view& name,
                                     std::string_view& index) {
    if (text.empty() || !isIdentifierStart(text[0]) || text.back() != ']') {
        return false;
    }
    std::size_t nameEnd = 1;
    while (nameEnd < text.size() && isWordChar(text[nameEnd])) {
        ++nameEnd;
    }
    std::size_t open = nameEnd;
    while (open < text.size() && isPatternSpace(text[open])) {
        ++open;
    }
    const std::size_t close = text.size() - 1;
    if (open >= close || text[open] != '[' || open + 1 == close) {
        return false;
    }
    name = text.substr(0, nameEnd);
    index = trimView(text.substr(open + 1, close - open - 1));
    return true;
}

// The addition is grouped so that a value just below the int limit does not
// overflow on the way.
int CodeGenerator::alignTo(int value, int alignment) {
    return (value + (alignment - 1)) / alignment * alignment;
}

std::string CodeGenerator::unquote(const std::string& text) {
    if (!isStringLiteral(text)) {
        return text;
    }
    std::string decoded;
    decoded.reserve(text.size() - 2);
    const std::size_t end = text.size() - 1;
    for (std::size_t i = 1; i < end; ++i) {
        if (text[i] == '\\' && i + 1 < end) {
            decoded += decodeIrEscape(text[++i]);
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::string CodeGenerator::escapeAssemblyString(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '"':
            escaped += "\\\"";
            break;
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\0':
            // A raw NUL inside .string is not accepted by the assembler.
            escaped += "\\000";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}
