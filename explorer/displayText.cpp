/*
 * Turns text of arbitrary bytes into printable UTF-8 in a single pass. displayText decides on
 * ASCII bytes itself and asks multibyteLength about the others, which answers with the length of
 * the sequence to copy whole, or 0 when the byte must be escaped. A backslash already in the text
 * is copied unchanged, so an escape in the result cannot be told from the same four characters in
 * the input.
 */
#include "explorer/displayText.h"

#include <cstddef>

namespace Explorer {
namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence of two to four bytes at `at`, or 0.
// Overlong forms, surrogates and code points above U+10FFFF are not valid.
std::size_t multibyteLength(std::string_view text, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    // Bounds for the second byte, narrowed below for four leads: E0 80 and F0 80 would begin
    // overlong forms, ED A0 a surrogate, and F4 90 a code point above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    const unsigned char second = static_cast<unsigned char>(text[at + 1]);
    if (second < low || second > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[at + i]))) {
            return 0;
        }
    }
    return length;
}

void appendByteEscape(std::string& out, unsigned char byte) {
    static const char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
}

} // namespace

std::string displayText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
                appendByteEscape(out, byte);
            } else {
                out += static_cast<char>(byte);
            }
            ++at;
            continue;
        }
        const std::size_t length = multibyteLength(text, at);
        if (length == 0) {
            // One byte is consumed, not the whole broken sequence, so the scan resumes at the next
            // byte: E2 82 41 becomes \xe2, \x82 and then A.
            appendByteEscape(out, byte);
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

} // namespace Explorer
