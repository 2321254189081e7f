#include "codegen/textHelpers.h"

char decodeIrEscape(char c) {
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

// The addition is grouped so that a value just below the int limit does not
// overflow on the way.
int alignTo(int value, int alignment) {
    return (value + (alignment - 1)) / alignment * alignment;
}

std::string unquote(const std::string& text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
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

std::string escapeAssemblyString(const std::string& text) {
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
