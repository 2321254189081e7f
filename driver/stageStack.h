#pragma once

#include <functional>

namespace CompilerDriver {

// Every stage walks the tree recursively, and the parser accepts nesting
// thousands of levels deep; the stages run on a thread whose stack is large
// enough for such sources. Returns what `stages` returns; when no such
// thread can be started, `stages` runs on the caller's stack instead.
int runOnStageStack(const std::function<int()>& stages);

} // namespace CompilerDriver
