/*
 * Reads and writes length-prefixed messages on byte streams. MessageReader::next gathers header
 * lines through readHeaderLine until an empty one, then reads the announced content, or reads past
 * it when it is over the limit so that the following call starts at the next header. An input that
 * ends part way gives End, never a partial message.
 */
#include "lsp/messageStream.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

namespace lsp {
namespace {

// Must stay in lower case, because the comparison lowers only the text it is given.
constexpr std::string_view CONTENT_LENGTH = "content-length:";

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char expected, char c) {
               // tolower is undefined for negative values, which a plain char may hold, hence the
               // cast.
               return std::tolower(static_cast<unsigned char>(c)) == expected;
           });
}

// The value of a Content-Length line: decimal digits and nothing else but
// blanks around them; a sign, a fraction or an overflow make it unusable.
std::optional<std::size_t> contentLength(std::string_view line) {
    std::string_view value = line.substr(CONTENT_LENGTH.size());
    const auto first = value.find_first_not_of(" \t");
    const auto last = value.find_last_not_of(" \t");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    value = value.substr(first, last - first + 1);
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    // Parsing must use up the whole value: "12 3" stops at the blank and is refused.
    if (error != std::errc() || end != value.data() + value.size()) {
        return std::nullopt;
    }
    return length;
}

} // namespace

MessageReader::MessageReader(std::istream& input, std::size_t contentLimit)
    : input_(input), contentLimit_(contentLimit) {}

Frame MessageReader::next() {
    std::optional<std::size_t> length;
    bool usable = true;
    bool sawLine = false;
    std::string line;
    for (;;) {
        const Line read = readHeaderLine(line);
        if (read == Line::End) {
            return {};
        }
        if (read == Line::Text && line.empty()) {
            if (sawLine) {
                break;
            }
            continue; // blank lines between frames
        }
        sawLine = true;
        if (read == Line::Overlong) {
            // The rest of the header is still read, so that the frame is refused only once its
            // empty line has been consumed.
            usable = false;
        } else if (startsWithIgnoringCase(line, CONTENT_LENGTH)) {
            const std::optional<std::size_t> value = contentLength(line);
            // Two lengths that disagree leave no way to know which is meant.
            if (!value || (length && *length != *value)) {
                usable = false;
            }
            length = value;
        }
    }
    if (!usable || !length) {
        return {Frame::Status::BadHeader, {}, 0};
    }
    // Checked before the string is allocated, so a header cannot make the process reserve more
    // than the limit.
    if (*length > contentLimit_) {
        if (!skip(*length)) {
            return {};
        }
        return {Frame::Status::TooLarge, {}, *length};
    }
    Frame frame{Frame::Status::Content, std::string(*length, '\0'), *length};
    input_.read(frame.content.data(), static_cast<std::streamsize>(*length));
    if (static_cast<std::size_t>(input_.gcount()) != *length) {
        return {};
    }
    return frame;
}

// One header line without its line end ("\r\n", or a bare "\n"). A line
// past the limit is read to its end and only its start is kept.
MessageReader::Line MessageReader::readHeaderLine(std::string& line) {
    line.clear();
    bool overlong = false;
    for (;;) {
        // Kept as an int so that the byte 0xFF stays distinct from the end of input.
        const int c = input_.get();
        if (c == std::char_traits<char>::eof()) {
            return Line::End;
        }
        if (c == '\n') {
            break;
        }
        // A carriage return counts towards the limit, since it is removed only after the whole
        // line is read.
        if (line.size() < HEADER_LINE_LIMIT) {
            line.push_back(static_cast<char>(c));
        } else {
            overlong = true;
        }
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return overlong ? Line::Overlong : Line::Text;
}

bool MessageReader::skip(std::size_t count) {
    char buffer[65536];
    while (count > 0) {
        // Skipping 150000 bytes takes chunks of 65536, 65536 and 18928.
        const std::size_t chunk = std::min(count, sizeof buffer);
        input_.read(buffer, static_cast<std::streamsize>(chunk));
        if (static_cast<std::size_t>(input_.gcount()) != chunk) {
            return false;
        }
        count -= chunk;
    }
    return true;
}

void writeMessage(std::ostream& output, const std::string& content) {
    // The length counts bytes, not characters, and the second line end is the empty line that
    // closes the header.
    output << "Content-Length: " << content.size() << "\r\n\r\n" << content;
    output.flush();
}

} // namespace lsp
