#pragma once

// What the analyses over the IR model ask of an operand.
#include "shared/vornir-cfg/ir-instruction.h"

#include <cstdint>
#include <optional>

namespace Optimizer {

// The name a name operand or an element's array refers to; none for a
// literal or no operand.
inline std::optional<std::uint32_t> nameOf(const IRRef& operand) {
    const bool named = operand.kind == IRRefKind::Name || operand.kind == IRRefKind::Element;
    return named ? std::optional(operand.number) : std::nullopt;
}

inline bool isNamed(const IRRef& operand, std::uint32_t name) {
    return operand.kind == IRRefKind::Name && operand.number == name;
}

inline std::optional<std::int64_t> integerValue(const IRRef& operand) {
    return operand.kind == IRRefKind::Integer ? std::optional(operand.value) : std::nullopt;
}

// An element's index as an operand of its own: a name or an integer.
inline IRRef indexOf(const IRRef& element) {
    IRRef index;
    index.kind = element.indexKind;
    index.number = element.index;
    index.value = element.indexKind == IRRefKind::Integer ? element.value : 0;
    return index;
}

} // namespace Optimizer
