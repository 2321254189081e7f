#pragma once

// The protocol's error codes, the error a request handler throws to answer
// with one, and the reading of the parameters every position request has.

#include "lsp/lineIndex.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace lsp {

using Json = nlohmann::json;

enum class ErrorCode {
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    InternalError = -32603,
    ServerNotInitialized = -32002,
    RequestFailed = -32803,
};

class RequestError : public std::runtime_error {
public:
    RequestError(ErrorCode code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    ErrorCode code() const { return code_; }

private:
    ErrorCode code_;
};

// The member `name` of `object`, which must exist and be of the given kind;
// InvalidParams otherwise.
const Json& member(const Json& object, const char* name, Json::value_t kind);
const std::string& stringMember(const Json& object, const char* name);
// An integer member in [0, INT_MAX].
int countMember(const Json& object, const char* name);

// params.textDocument.uri and params.position of a position request.
std::string documentUri(const Json& params);
Position position(const Json& params);
// A position object's line and character.
Position positionIn(const Json& place);

} // namespace lsp
