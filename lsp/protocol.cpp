/*
 * Reads typed values out of a request's JSON parameters and turns a missing, ill-typed or
 * out-of-range one into a RequestError with InvalidParams. The more specific readers all go
 * through member(), which checks presence and kind. It hands back a reference into the caller's
 * JSON, so that JSON must outlive the reference.
 */
#include "lsp/protocol.h"

#include <climits>

namespace lsp {
namespace {

const char* kindName(Json::value_t kind) {
    switch (kind) {
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "a boolean";
    default: return "a number";
    }
}

// The parser stores 5 as number_unsigned and -5 as number_integer. is_number_integer() accepts
// both, where a plain type comparison would refuse 5.
bool isKind(const Json& value, Json::value_t kind) {
    if (kind == Json::value_t::number_integer) {
        return value.is_number_integer();
    }
    return value.type() == kind;
}

} // namespace

const Json& member(const Json& object, const char* name, Json::value_t kind) {
    if (!object.is_object()) {
        throw RequestError(ErrorCode::InvalidParams,
                           std::string("expected an object holding '") + name + "'");
    }
    const auto found = object.find(name);
    if (found == object.end() || !isKind(*found, kind)) {
        throw RequestError(ErrorCode::InvalidParams,
                           std::string("'") + name + "' must be " + kindName(kind));
    }
    return *found;
}

const std::string& stringMember(const Json& object, const char* name) {
    return member(object, name, Json::value_t::string).get_ref<const std::string&>();
}

int countMember(const Json& object, const char* name) {
    const Json& value = member(object, name, Json::value_t::number_integer);
    // Each value is compared in the signedness it is stored with: 3000000000 is over INT_MAX and
    // -1 is below 0, so both are refused before get<int>() could narrow them.
    if (value.is_number_unsigned() ? value.get<unsigned long long>() > INT_MAX
                                   : value.get<long long>() < 0 ||
                                         value.get<long long>() > INT_MAX) {
        throw RequestError(ErrorCode::InvalidParams,
                           std::string("'") + name + "' is out of range");
    }
    return value.get<int>();
}

std::string documentUri(const Json& params) {
    return stringMember(member(params, "textDocument", Json::value_t::object), "uri");
}

Position position(const Json& params) {
    return positionIn(member(params, "position", Json::value_t::object));
}

Position positionIn(const Json& place) {
    return {countMember(place, "line"), countMember(place, "character")};
}

} // namespace lsp
