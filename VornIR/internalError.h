#pragma once

#include "shared/ast/node.h"

#include <cstddef>
#include <stdexcept>
#include <string>

// The lowering reports no user errors: a tree it cannot lower means an earlier
// stage let something through, and the driver reports the exception.
[[noreturn]] inline void internalError(const std::string& message) {
    throw std::runtime_error("Internal error: " + message);
}

// Guards the child positions a visitor is about to read.
inline void requireChildren(Node* node, std::size_t count) {
    if (node->getChildren().size() < count) {
        internalError(node->getKind() + " node has fewer than " + std::to_string(count) +
                      " children.");
    }
}
