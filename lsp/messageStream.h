#pragma once

// The base protocol's framing: header lines up to an empty line, of which
// Content-Length counts the bytes of the JSON content that follows.

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>

namespace lsp {

// What reading the next frame gave.
struct Frame {
    enum class Status {
        Content,   // `content` holds the message's bytes
        BadHeader, // the header had no usable Content-Length; it was skipped
        TooLarge,  // the content exceeded the limit; its bytes were skipped
        End,       // the input ended, possibly inside a frame
    };
    Status status = Status::End;
    std::string content;
    // For TooLarge: the length the header announced.
    std::size_t announcedLength = 0;
};

// Reads frames one after another. Memory stays within the content limit
// and the header line limit whatever the input: longer lines and contents
// are read past, not kept.
class MessageReader {
public:
    static constexpr std::size_t DEFAULT_CONTENT_LIMIT = std::size_t(64) << 20;
    static constexpr std::size_t HEADER_LINE_LIMIT = 4096;

    explicit MessageReader(std::istream& input,
                           std::size_t contentLimit = DEFAULT_CONTENT_LIMIT);

    Frame next();
    std::size_t contentLimit() const { return contentLimit_; }

private:
    enum class Line { Text, Overlong, End };
    Line readHeaderLine(std::string& line);
    bool skip(std::size_t count);

    std::istream& input_;
    std::size_t contentLimit_;
};

// Writes one frame around `content`, and flushes it.
void writeMessage(std::ostream& output, const std::string& content);

} // namespace lsp
