/*
 * Feeds byte strings to the message reader and compares what it makes of them, frame by frame,
 * with a compact transcript. A helper runs a reader over an in-memory stream until the end status
 * and joins the outcomes with spaces, so one string shows the kind, content and order of the
 * frames. The last test sends the writer's output through the same helper, so writer and reader
 * must agree on the framing.
 */
#include "lsp/messageStream.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using lsp::Frame;
using lsp::MessageReader;

// "C:content" for a frame with content, "B" a bad header, "L:n" a frame
// over the limit, announcing n bytes; the reading ends at the input's end.
std::string frames(const std::string& input, std::size_t limit = 64) {
    std::istringstream stream(input);
    MessageReader reader(stream, limit);
    std::string read;
    for (Frame frame = reader.next(); frame.status != Frame::Status::End; frame = reader.next()) {
        // The space goes in before every entry but the first, so an empty content still shows:
        // lengths 0 and 1 read as "C: C:1".
        read += read.empty() ? "" : " ";
        switch (frame.status) {
        case Frame::Status::Content: read += "C:" + frame.content; break;
        case Frame::Status::BadHeader: read += "B"; break;
        case Frame::Status::TooLarge: read += "L:" + std::to_string(frame.announcedLength); break;
        // The loop's condition already stops at this status; the label only makes the switch name
        // it too.
        case Frame::Status::End: break;
        }
    }
    return read;
}

TEST(MessageReader, ReadsFramesAndSkipsWhatItCannotUse) {
    struct Case {
        const char* name;
        std::string input;
        const char* read;
    };
    // A good frame follows most of the bad ones, and its "C:1" shows that reading resumes at the
    // right byte: after "L:65" all 65 bytes must have been passed over.
    const Case cases[] = {
        {"two frames", "Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]", "C:{} C:[1]"},
        {"other headers, any case, bare line feeds",
         "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\ncontent-LENGTH:  2 \n\n{}",
         "C:{}"},
        {"blank lines between frames", "\r\n\r\nContent-Length: 2\r\n\r\n{}", "C:{}"},
        {"the same length twice", "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}", "C:{}"},
        {"an empty content", "Content-Length: 0\r\n\r\nContent-Length: 1\r\n\r\n1", "C: C:1"},
        {"no length", "Content-Type: x\r\n\r\nContent-Length: 1\r\n\r\n1", "B C:1"},
        {"a signed length", "Content-Length: +1\r\n\r\nContent-Length: 1\r\n\r\n1", "B C:1"},
        {"a blank length", "Content-Length:\r\n\r\nContent-Length: 1\r\n\r\n1", "B C:1"},
        {"over the limit", "Content-Length: 65\r\n\r\n" + std::string(65, 'x') +
                               "Content-Length: 1\r\n\r\n1",
         "L:65 C:1"},
        {"at the limit", "Content-Length: 64\r\n\r\n" + std::string(64, 'x'),
         "C:xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"an overlong header line",
         std::string(MessageReader::HEADER_LINE_LIMIT + 1, 'X') + "\r\n\r\nContent-Length: 1\r\n\r\n1",
         "B C:1"},
        {"a content cut short", "Content-Length: 1\r\n\r\n1Content-Length: 5\r\n\r\nabc", "C:1"},
        {"a content over the limit cut short", "Content-Length: 100\r\n\r\nabc", ""},
        {"a header cut short", "Content-Length: 1\r\n", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frames(c.input), c.read) << c.name;
    }
}

TEST(MessageReader, WritesTheFrameItReads) {
    std::ostringstream written;
    lsp::writeMessage(written, R"({"a":"\u00e9"})");
    // The raw string keeps the escape as six ASCII characters, so the content is 14 bytes, well
    // under the default limit of 64.
    EXPECT_EQ(frames(written.str()), R"(C:{"a":"\u00e9"})");
}

} // namespace
