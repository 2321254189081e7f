// vorn-lsp: the language server, speaking the protocol on standard input
// and output until the client says exit or closes the input.
#include "lsp/messageStream.h"
#include "lsp/server.h"

#include <csignal>
#include <iostream>

namespace {

void send(const std::vector<lsp::Json>& messages) {
    for (const lsp::Json& message : messages) {
        // Document text need not be UTF-8, and messages quote it.
        lsp::writeMessage(std::cout,
                          message.dump(-1, ' ', false, lsp::Json::error_handler_t::replace));
    }
}

} // namespace

int main() {
    // A client that has gone away makes the writes fail, not the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::ios::sync_with_stdio(false);
    lsp::MessageReader reader(std::cin);
    CompilerDriver::StageThread stages;
    lsp::Server server(stages);
    for (;;) {
        const lsp::Frame frame = reader.next();
        if (frame.status == lsp::Frame::Status::End) {
            return server.exitStatus();
        }
        send(frame.status == lsp::Frame::Status::Content
                 ? server.handle(frame.content)
                 : server.frameFailed(frame, reader.contentLimit()));
        if (server.exitRequested()) {
            return server.exitStatus();
        }
    }
}
