#pragma once

// The warnings about a program: what is legal but probably not meant.

#include "shared/ast/node.h"
#include "shared/error/diagnostic.h"

#include <vector>

// The warnings about `program`, the tree as the analyser left it after it
// reported no error (on a tree with errors they may not hold), each of
// severity Warning and kind "Warning", in line order:
//   Variable 'x' is never used.                      at the declaration's line
//   Parameter 'p' is never used.                     at the function's line
//   Function 'f' can reach its end without returning a value.
//                                                    at the function's line
//   This statement can never run.                    at the statement's line
//   Variable 'r' may be read before it is assigned.  at the first such read
// The time taken grows linearly with the tree.
std::vector<Diagnostic> collectWarnings(const Node& program);
