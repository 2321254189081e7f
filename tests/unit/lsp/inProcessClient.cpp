/*
 * Drives the language server by passing JSON-RPC messages to handle() and picking the wanted reply
 * from the list it returns. The constructor completes the initialize handshake before any document
 * is opened. open() and change() remember the text they send, and requestAt() searches that text
 * for the position it passes on to request().
 */
#include "inProcessClient.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lspTest {

InProcessClient::InProcessClient(const Json& capabilities) {
    // This uses id 1, while request() counts up from 101, so the two cannot clash.
    server_.handle(Json{{"jsonrpc", "2.0"},
                        {"id", 1},
                        {"method", "initialize"},
                        {"params", {{"capabilities", capabilities}}}});
    server_.handle(Json{{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}});
}

Json InProcessClient::diagnosticsOf(const std::vector<Json>& replies) {
    for (const Json& reply : replies) {
        if (reply.value("method", "") == "textDocument/publishDiagnostics") {
            return reply["params"]["diagnostics"];
        }
    }
    // The failure is recorded without stopping the test, so a null value still has to be returned.
    ADD_FAILURE() << "no diagnostics published";
    return nullptr;
}

Json InProcessClient::open(const std::string& text) {
    text_ = text;
    return diagnosticsOf(server_.handle(Json{
        {"jsonrpc", "2.0"},
        {"method", "textDocument/didOpen"},
        {"params",
         {{"textDocument",
           {{"uri", URI}, {"languageId", "vorn"}, {"version", ++version_}, {"text", text}}}}}}));
}

Json InProcessClient::change(const std::string& text) {
    text_ = text;
    // The text is sent whole and without a range, so it replaces the old document.
    return diagnosticsOf(server_.handle(Json{
        {"jsonrpc", "2.0"},
        {"method", "textDocument/didChange"},
        {"params",
         {{"textDocument", {{"uri", URI}, {"version", ++version_}}},
          {"contentChanges", Json::array({{{"text", text}}})}}}}));
}

Json InProcessClient::request(const std::string& method, const Json& params) {
    const int id = ++nextId_;
    for (const Json& reply : server_.handle(
             Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}})) {
        if (reply.contains("id") && reply["id"] == id) {
            return reply;
        }
    }
    ADD_FAILURE() << "no response to " << method;
    return nullptr;
}

Json InProcessClient::requestAt(const std::string& method, int line, const std::string& word,
                                int occurrence, Json extra, int offset) {
    std::istringstream lines(text_);
    std::string text;
    // Reads line + 1 times, so text ends up holding the 0-based line.
    for (int i = 0; i <= line; ++i) {
        std::getline(lines, text);
    }
    std::size_t column = text.find(word);
    for (int i = 0; i < occurrence && column != std::string::npos; ++i) {
        // Searching on from column + 1 lets overlapping matches count as separate occurrences.
        column = text.find(word, column + 1);
    }
    EXPECT_NE(column, std::string::npos) << word << " on line " << line;
    extra["textDocument"] = {{"uri", URI}};
    extra["position"] = {{"line", line}, {"character", static_cast<int>(column) + offset}};
    return request(method, extra);
}

} // namespace lspTest
