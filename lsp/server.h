#pragma once

// The server's side of the protocol: the lifecycle, the open documents and
// the dispatch of each message to its handler. It neither reads nor writes
// a stream: each message in gives the messages to send back, in order.

#include "driver/stageStack.h"
#include "lsp/document.h"
#include "lsp/messageStream.h"
#include "lsp/protocol.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lsp {

class Server {
public:
    // The compiler's stages run on `stages`, which the caller keeps for as
    // long as the server lives (a process that starts many servers starts
    // one thread for them all).
    explicit Server(CompilerDriver::StageThread& stages);

    // One frame's content: a JSON-RPC message, or text that is not one.
    std::vector<Json> handle(const std::string& content);
    std::vector<Json> handle(const Json& message);
    // What to answer a frame that carried no content.
    std::vector<Json> frameFailed(const Frame& frame, std::size_t contentLimit);

    // After the exit notification: the process should end, with this status
    // (0 if shutdown came first).
    bool exitRequested() const { return exitRequested_; }
    int exitStatus() const { return shutdownRequested_ ? 0 : 1; }

    PositionEncoding positionEncoding() const { return encoding_; }

private:
    enum class State { Uninitialized, Running, ShutDown };
    using RequestHandler = Json (Server::*)(const Json& params);
    using NotificationHandler = void (Server::*)(const Json& params);

    void handleRequest(const Json& id, const std::string& method, const Json& params);
    void handleNotification(const std::string& method, const Json& params);
    Json dispatch(const std::string& method, const Json& params);

    // The lifecycle.
    Json initialize(const Json& params);
    Json shutdown(const Json& params);
    void initialized(const Json& params);
    void exit(const Json& params);

    // Document synchronisation.
    void didOpen(const Json& params);
    void didChange(const Json& params);
    void didClose(const Json& params);
    void publishDiagnostics(const Document& document);
    const Document& openDocument(const Json& params) const;

    // The language features.
    Json hover(const Json& params);
    Json definition(const Json& params);
    Json references(const Json& params);
    Json documentSymbol(const Json& params);
    Json completion(const Json& params);
    Json prepareRename(const Json& params);
    Json rename(const Json& params);

    static const std::map<std::string, RequestHandler> REQUESTS;
    static const std::map<std::string, NotificationHandler> NOTIFICATIONS;

    State state_ = State::Uninitialized;
    bool shutdownRequested_ = false;
    bool exitRequested_ = false;
    PositionEncoding encoding_ = PositionEncoding::Utf16;
    std::map<std::string, std::unique_ptr<Document>> documents_;
    CompilerDriver::StageThread& stages_;
    std::vector<Json> outgoing_;
};

} // namespace lsp
