#pragma once

// Which names a piece of the tree reads: every identifier but a call's
// callee and the variable or array a plain assignment writes.

#include "shared/ast/node.h"

#include <functional>

// Calls `read` for each identifier `subtree` reads, in pre-order. The walk
// keeps its own stack: an operator chain is as deep as it is long.
void forEachRead(const Node& subtree, const std::function<void(const Node&)>& read);
