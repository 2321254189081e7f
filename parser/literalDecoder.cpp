// The values of string and character literals, which the scanner hands over
// exactly as written.
#include "parser/parser.h"

// The byte after a backslash. Unknown escapes stand for the byte itself.
char decodeEscape(char c) {
    switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case 'b': return '\b';
    case 'f': return '\f';
    case '0': return '\0';
    default: return c;
    }
}

namespace {

bool isQuoted(const std::string& text) {
    if (text.size() < 2) {
        return false;
    }
    const char first = text.front();
    return (first == '"' || first == '\'') && text.back() == first;
}

} // namespace

// A trailing lone backslash has nothing to escape and is kept as it is.
std::string decodeQuotedLiteral(const char* text) {
    if (!text) {
        return "";
    }
    std::string body = text;
    if (isQuoted(body)) {
        body = body.substr(1, body.size() - 2);
    }
    std::string decoded;
    decoded.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\\' && i + 1 < body.size()) {
            decoded += decodeEscape(body[++i]);
        } else {
            decoded += body[i];
        }
    }
    return decoded;
}

char decodeCharacterLiteral(const char* text) {
    const std::string decoded = decodeQuotedLiteral(text);
    return decoded.empty() ? '\0' : decoded[0];
}
