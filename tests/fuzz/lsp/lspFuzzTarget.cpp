// libFuzzer entry: one input is the byte stream a client writes to the
// server, read frame by frame and handled as vorn-lsp does, with every
// reply serialised as it would be sent.
#include "driver/stageStack.h"
#include "lsp/messageStream.h"
#include "lsp/server.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

// Small enough that the fuzzer meets the limit; large enough for the
// documents of the seeds.
constexpr std::size_t CONTENT_LIMIT = 1 << 16;

void serialise(const std::vector<lsp::Json>& replies) {
    for (const lsp::Json& reply : replies) {
        const std::string text = reply.dump(-1, ' ', false, lsp::Json::error_handler_t::replace);
        if (text.empty()) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One stage thread for every input, as the compiler's target keeps.
    static CompilerDriver::StageThread stages;
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    lsp::MessageReader reader(input, CONTENT_LIMIT);
    lsp::Server server(stages);
    for (;;) {
        const lsp::Frame frame = reader.next();
        if (frame.status == lsp::Frame::Status::End) {
            break;
        }
        serialise(frame.status == lsp::Frame::Status::Content
                      ? server.handle(frame.content)
                      : server.frameFailed(frame, reader.contentLimit()));
        if (server.exitRequested()) {
            break;
        }
    }
    return 0;
}
