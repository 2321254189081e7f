/*
 * Routes an editor's JSON-RPC messages to handlers and collects the replies. handle() checks a
 * message, then sorts it by its id: with one it is a request and gets a response, without one a
 * notification. Whatever the handlers send gathers in outgoing_, which handle() clears first and
 * gives away at the end. Apart from initialize itself, requests are served only between initialize
 * and shutdown, and the feature handlers read documents that didOpen() stored and analysed. The
 * position encoding picked by initialize() is shared by the later conversions.
 */
#include "lsp/server.h"

#include "lsp/completion.h"
#include "lsp/languageFeatures.h"
#include "lsp/renaming.h"

namespace lsp {
namespace {

constexpr int DIAGNOSTIC_ERROR = 1;
constexpr int DIAGNOSTIC_WARNING = 2;
constexpr int LOG_ERROR = 1;
constexpr int LOG_INFO = 3;
constexpr int SYNC_FULL = 1;

Json errorResponse(const Json& id, ErrorCode code, const std::string& message) {
    return {{"jsonrpc", "2.0"},
            {"id", id},
            {"error", {{"code", static_cast<int>(code)}, {"message", message}}}};
}

Json notification(const std::string& method, Json params) {
    return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

Json logMessage(int type, const std::string& message) {
    return notification("window/logMessage", {{"type", type}, {"message", message}});
}

// This also bounds what is copied when an id is echoed in a response: an integer or a string has
// no nesting. Null and fractional ids fail.
bool isValidId(const Json& id) {
    return id.is_number_integer() || id.is_string();
}

// Each level is checked for presence and type before going deeper, so a missing or ill-typed
// capability counts as not offered and initialize() falls back to UTF-16.
bool offersUtf8(const Json& params) {
    const auto capabilities = params.find("capabilities");
    if (capabilities == params.end() || !capabilities->is_object()) {
        return false;
    }
    const auto general = capabilities->find("general");
    if (general == capabilities->end() || !general->is_object()) {
        return false;
    }
    const auto encodings = general->find("positionEncodings");
    if (encodings == general->end() || !encodings->is_array()) {
        return false;
    }
    for (const Json& encoding : *encodings) {
        if (encoding.is_string() && encoding.get_ref<const std::string&>() == "utf-8") {
            return true;
        }
    }
    return false;
}

long long versionOf(const Json& textDocument) {
    const auto version = textDocument.find("version");
    return version != textDocument.end() && version->is_number_integer()
               ? version->get<long long>()
               : 0;
}

} // namespace

const std::map<std::string, Server::RequestHandler> Server::REQUESTS = {
    {"initialize", &Server::initialize},
    {"shutdown", &Server::shutdown},
    {"textDocument/hover", &Server::hover},
    {"textDocument/definition", &Server::definition},
    {"textDocument/references", &Server::references},
    {"textDocument/documentSymbol", &Server::documentSymbol},
    {"textDocument/completion", &Server::completion},
    {"textDocument/prepareRename", &Server::prepareRename},
    {"textDocument/rename", &Server::rename},
};

const std::map<std::string, Server::NotificationHandler> Server::NOTIFICATIONS = {
    {"initialized", &Server::initialized},
    {"exit", &Server::exit},
    {"textDocument/didOpen", &Server::didOpen},
    {"textDocument/didChange", &Server::didChange},
    {"textDocument/didClose", &Server::didClose},
};

Server::Server(CompilerDriver::StageThread& stages) : stages_(stages) {}

// The client's values are only ever read in place, never copied: copying
// a value recurses once per level of nesting, and a message may nest
// millions of levels deep.

std::vector<Json> Server::handle(const std::string& content) {
    // With exceptions switched off, bad text comes back as a discarded value, tested below,
    // instead of a throw.
    const Json message = Json::parse(content, nullptr, false);
    if (message.is_discarded()) {
        return {errorResponse(nullptr, ErrorCode::ParseError, "The message is not valid JSON.")};
    }
    return handle(message);
}

std::vector<Json> Server::handle(const Json& message) {
    // The previous call may have moved this vector out, which leaves its contents unspecified
    // until it is cleared.
    outgoing_.clear();
    if (!message.is_object()) {
        return {errorResponse(nullptr, ErrorCode::InvalidRequest,
                              "A message must be a JSON object.")};
    }
    const auto id = message.find("id");
    const auto method = message.find("method");
    const auto params = message.find("params");
    // A named object keeps both arms of the conditional lvalues, so parameters refers to the
    // message itself; a temporary here would make it copy *params.
    const Json noParams;
    const Json& parameters = params == message.end() ? noParams : *params;
    if (method == message.end()) {
        // A response: the server sends no requests, so nothing waits for it.
        if (id != message.end() && (message.contains("result") || message.contains("error"))) {
            return {};
        }
        return {errorResponse(id != message.end() && isValidId(*id) ? *id : Json(nullptr),
                              ErrorCode::InvalidRequest, "The message has no method.")};
    }
    if (!method->is_string()) {
        return {errorResponse(id != message.end() && isValidId(*id) ? *id : Json(nullptr),
                              ErrorCode::InvalidRequest, "The method must be a string.")};
    }
    const std::string& name = method->get_ref<const std::string&>();
    // Presence decides, not value: an id of null still counts as a request and is refused below,
    // not handled as a notification.
    if (id == message.end()) {
        handleNotification(name, parameters);
    } else if (!isValidId(*id)) {
        outgoing_.push_back(errorResponse(nullptr, ErrorCode::InvalidRequest,
                                          "A request's id must be a number or a string."));
    } else {
        handleRequest(*id, name, parameters);
    }
    // outgoing_ is a member, so a plain return would copy it.
    return std::move(outgoing_);
}

// The id is null because no request could be read. Statuses other than these two give an empty
// list.
std::vector<Json> Server::frameFailed(const Frame& frame, std::size_t contentLimit) {
    switch (frame.status) {
    case Frame::Status::BadHeader:
        return {errorResponse(nullptr, ErrorCode::ParseError,
                              "The message header has no valid Content-Length; it was skipped.")};
    case Frame::Status::TooLarge:
        return {errorResponse(nullptr, ErrorCode::InvalidRequest,
                              "A message of " + std::to_string(frame.announcedLength) +
                                  " bytes is over the limit of " + std::to_string(contentLimit) +
                                  " bytes; it was skipped.")};
    default: return {};
    }
}

void Server::handleRequest(const Json& id, const std::string& method, const Json& params) {
    if (state_ == State::Uninitialized && method != "initialize") {
        outgoing_.push_back(errorResponse(id, ErrorCode::ServerNotInitialized,
                                          "The server has not been initialized."));
        return;
    }
    if (state_ == State::ShutDown) {
        outgoing_.push_back(errorResponse(id, ErrorCode::InvalidRequest,
                                          "The server has been shut down."));
        return;
    }
    try {
        // The result is finished before it is queued, so a handler that throws gets an error
        // response and no half-made result.
        Json result = dispatch(method, params);
        // The handler's own messages (none so far) go after its response.
        outgoing_.insert(outgoing_.begin(),
                         Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
    } catch (const RequestError& error) {
        outgoing_.push_back(errorResponse(id, error.code(), error.what()));
    } catch (const Json::exception& error) {
        // This handler must stay ahead of the one for std::exception, its base: a JSON error, such
        // as reading a value as the wrong type, would otherwise be answered as InternalError.
        outgoing_.push_back(errorResponse(id, ErrorCode::InvalidParams, error.what()));
    } catch (const std::exception& error) {
        outgoing_.push_back(errorResponse(id, ErrorCode::InternalError, error.what()));
    }
}

Json Server::dispatch(const std::string& method, const Json& params) {
    const auto handler = REQUESTS.find(method);
    if (handler == REQUESTS.end()) {
        throw RequestError(ErrorCode::MethodNotFound, "Unknown method '" + method + "'.");
    }
    return (this->*handler->second)(params);
}

// Notifications get no answer, not even an error: a failure is logged.
void Server::handleNotification(const std::string& method, const Json& params) {
    // Handled ahead of the state check, so the client can end the server before initialize and
    // after shutdown too.
    if (method == "exit") {
        exit(params);
        return;
    }
    if (state_ != State::Running) {
        return;
    }
    const auto handler = NOTIFICATIONS.find(method);
    if (handler == NOTIFICATIONS.end()) {
        // Names starting with "$/" are optional in the protocol, so "$/cancelRequest" is dropped
        // silently while other unknown names are logged.
        if (method.compare(0, 2, "$/") != 0) {
            outgoing_.push_back(
                logMessage(LOG_INFO, "vorn-lsp ignores the notification '" + method + "'."));
        }
        return;
    }
    try {
        (this->*handler->second)(params);
    } catch (const std::exception& error) {
        outgoing_.push_back(logMessage(LOG_ERROR, "vorn-lsp could not handle '" + method +
                                                      "': " + error.what()));
    }
}

Json Server::initialize(const Json& params) {
    if (state_ != State::Uninitialized) {
        throw RequestError(ErrorCode::InvalidRequest, "The server is already initialized.");
    }
    if (!params.is_object()) {
        throw RequestError(ErrorCode::InvalidParams, "initialize takes an object.");
    }
    encoding_ = offersUtf8(params) ? PositionEncoding::Utf8 : PositionEncoding::Utf16;
    // The state changes only once the parameters have passed, so a refused initialize leaves the
    // server uninitialized and the client may try again.
    state_ = State::Running;
    const Json capabilities = {
        {"positionEncoding", encoding_ == PositionEncoding::Utf8 ? "utf-8" : "utf-16"},
        {"textDocumentSync", {{"openClose", true}, {"change", SYNC_FULL}}},
        {"hoverProvider", true},
        {"definitionProvider", true},
        {"referencesProvider", true},
        {"documentSymbolProvider", true},
        {"completionProvider", Json::object()},
        {"renameProvider", {{"prepareProvider", true}}},
    };
    return {{"capabilities", capabilities}, {"serverInfo", {{"name", "vorn-lsp"}}}};
}

// The process does not end here but waits for exit; shutdownRequested_ then makes exitStatus() 0.
// From now on handleRequest() refuses every request.
Json Server::shutdown(const Json& /*params*/) {
    state_ = State::ShutDown;
    shutdownRequested_ = true;
    documents_.clear();
    return nullptr;
}

// There is nothing to do, but the table entry keeps the notification from being logged as ignored.
void Server::initialized(const Json& /*params*/) {}

void Server::exit(const Json& /*params*/) {
    exitRequested_ = true;
}

void Server::didOpen(const Json& params) {
    const Json& textDocument = member(params, "textDocument", Json::value_t::object);
    const std::string& uri = stringMember(textDocument, "uri");
    auto document = std::make_unique<Document>(uri, stringMember(textDocument, "text"),
                                               versionOf(textDocument));
    // Analysis and publishing come before the move into the map: the pointer is empty afterwards,
    // and if analyse() throws the map keeps what it had. Opening a uri that is already open
    // replaces its document.
    document->analyse(stages_);
    publishDiagnostics(*document);
    documents_[uri] = std::move(document);
}

// Whole texts, as the server asks for; a change with a range is applied to
// the text all the same.
void Server::didChange(const Json& params) {
    const Json& textDocument = member(params, "textDocument", Json::value_t::object);
    const auto found = documents_.find(stringMember(textDocument, "uri"));
    if (found == documents_.end()) {
        return;
    }
    Document& document = *found->second;
    const long long version = versionOf(textDocument);
    // Changes apply in order, each to the text the one before left; the analysis runs once, after
    // the last.
    for (const Json& change : member(params, "contentChanges", Json::value_t::array)) {
        const std::string& text = stringMember(change, "text");
        const auto range = change.find("range");
        if (range == change.end()) {
            document.setText(text, version);
            continue;
        }
        const std::size_t start = document.lines().offsetOf(
            positionIn(member(*range, "start", Json::value_t::object)), encoding_);
        const std::size_t end = document.lines().offsetOf(
            positionIn(member(*range, "end", Json::value_t::object)), encoding_);
        std::string edited = document.text();
        // With the text "int x;" and offsets 4 and 5, one byte is replaced, so "y" gives "int y;".
        // An end before the start removes nothing and inserts at start; a plain subtraction would
        // wrap to a huge count and cut off the rest of the text.
        edited.replace(start, end > start ? end - start : 0, text);
        document.setText(std::move(edited), version);
    }
    document.analyse(stages_);
    publishDiagnostics(document);
}

void Server::didClose(const Json& params) {
    const std::string uri = documentUri(params);
    // The client keeps showing diagnostics until told otherwise, so an empty list clears them. A
    // uri that was not open sends nothing.
    if (documents_.erase(uri) > 0) {
        outgoing_.push_back(notification("textDocument/publishDiagnostics",
                                         {{"uri", uri}, {"diagnostics", Json::array()}}));
    }
}

// Sent even when the list is empty, because it replaces the client's earlier one and so clears
// errors since fixed. It reads the last analysis, so analyse() must run first.
void Server::publishDiagnostics(const Document& document) {
    Json diagnostics = Json::array();
    for (const Diagnostic& diagnostic : document.analysis().diagnostics) {
        const bool warning = diagnostic.severity == Diagnostic::Severity::Warning;
        diagnostics.push_back(
            {{"range", document.rangeOf(diagnostic.range, encoding_)},
             {"severity", warning ? DIAGNOSTIC_WARNING : DIAGNOSTIC_ERROR},
             {"source", "vorn"},
             {"message", diagnostic.message.empty() ? diagnostic.kind : diagnostic.message}});
    }
    outgoing_.push_back(notification("textDocument/publishDiagnostics",
                                     {{"uri", document.uri()},
                                      {"version", document.version()},
                                      {"diagnostics", std::move(diagnostics)}}));
}

// The reference holds only while the entry stays in documents_: didOpen(), didClose() and
// shutdown() can destroy the document, so it must not be kept past the request.
const Document& Server::openDocument(const Json& params) const {
    const std::string uri = documentUri(params);
    const auto found = documents_.find(uri);
    if (found == documents_.end()) {
        throw RequestError(ErrorCode::InvalidParams, "No document is open at '" + uri + "'.");
    }
    return *found->second;
}

// The lsp:: qualifier picks the free function; the bare name would find this member first. The
// same goes for the handlers below.
Json Server::hover(const Json& params) {
    return lsp::hover(openDocument(params), position(params), encoding_);
}

Json Server::definition(const Json& params) {
    return lsp::definition(openDocument(params), position(params), encoding_);
}

Json Server::references(const Json& params) {
    // A missing or ill-typed context is no error: the declaration is just left out. find() on a
    // non-object finds nothing, so bad params are reported by openDocument().
    bool withDeclaration = false;
    if (const auto context = params.find("context");
        context != params.end() && context->is_object()) {
        const auto include = context->find("includeDeclaration");
        withDeclaration = include != context->end() && include->is_boolean() && include->get<bool>();
    }
    return lsp::references(openDocument(params), position(params), withDeclaration, encoding_);
}

Json Server::documentSymbol(const Json& params) {
    return lsp::documentSymbols(openDocument(params), encoding_);
}

Json Server::completion(const Json& params) {
    return lsp::completion(openDocument(params), position(params), encoding_);
}

// A null result is still sent as a response; a refusal is thrown and becomes an error response in
// handleRequest().
Json Server::prepareRename(const Json& params) {
    return lsp::prepareRename(openDocument(params), position(params), encoding_);
}

Json Server::rename(const Json& params) {
    return lsp::rename(openDocument(params), position(params), stringMember(params, "newName"),
                       encoding_);
}

} // namespace lsp
