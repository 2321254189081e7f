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
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '<':
        case '>':
        case '&': appendUnicodeEscape(out, byte); break;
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
