#pragma once

// The server's logic driven in this process, one message at a time, with
// positions written as "the n-th occurrence of a word on a line".

#include "lsp/server.h"

#include <string>

namespace lspTest {

using Json = nlohmann::json;

class InProcessClient {
public:
    explicit InProcessClient(const Json& capabilities = Json::object());

    // Opens or replaces the document at URI and returns its diagnostics.
    Json open(const std::string& text);
    Json change(const std::string& text);
    // The response to a request (with its "result" or its "error").
    Json request(const std::string& method, const Json& params);
    // A request about the position of a word: the `occurrence`-th (from 0)
    // `word` on the 0-based `line` of the current text, `offset`
    // characters into it.
    Json requestAt(const std::string& method, int line, const std::string& word,
                   int occurrence = 0, Json extra = Json::object(), int offset = 0);

    static constexpr const char* URI = "file:///work/program.vn";

private:
    Json diagnosticsOf(const std::vector<Json>& replies);

    CompilerDriver::StageThread stages_;
    lsp::Server server_{stages_};
    std::string text_;
    int version_ = 0;
    int nextId_ = 100;
};

} // namespace lspTest
