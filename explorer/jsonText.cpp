/*
 * Writes text as a quoted JSON string in one pass, looking one character back or ahead for the two
 * pairs that HTML could read as markup. Bytes from 0x80 up are copied as they are, so multibyte
 * sequences pass through whole.
 */
#include "explorer/jsonText.h"

namespace Explorer {
namespace {

void appendUnicodeEscape(std::string& out, unsigned code) {
    static const char digits[] = "0123456789abcdef";
    out += "\\u00";
    out += digits[(code >> 4) & 0xF];
    out += digits[code & 0xF];
}

} // namespace

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const unsigned char byte = static_cast<unsigned char>(c);
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        // A slash is escaped just after '<', so a/b stays as it is; JSON reads both forms as the
        // same character.
        case '/': out += i > 0 && text[i - 1] == '<' ? "\\/" : "/"; break;
        case '<':
            if (next == '!') {
                appendUnicodeEscape(out, byte);
            } else {
                out += c;
            }
            break;
        default:
            if (byte < 0x20) {
                appendUnicodeEscape(out, byte);
            } else {
                out += c;
            }
            break;
        }
    }
    out += '"';
}

} // namespace Explorer
