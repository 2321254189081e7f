#pragma once

// What the passes that write new code into a function share: names and
// block numbers the function does not use yet, and instructions read from
// new text that the function keeps.
#include "optimizer/function.h"

#include <string>
#include <string_view>
#include <unordered_set>

namespace Optimizer {

// Names `<prefix><n>`, n counting from 0, skipping any the function uses.
// The function's names are gathered at the first request, so a pass may
// call it after it has begun to change the function.
class FreshNames {
public:
    FreshNames(const Function& function, std::string_view prefix)
        : function(function), prefix(prefix) {}

    std::string next();

private:
    void gatherUsedNames();

    const Function& function;
    std::string prefix;
    std::unordered_set<std::string> used;
    int counter = 0;
};

// One more than the largest block number the function has had so far.
class FreshBlockNumbers {
public:
    explicit FreshBlockNumbers(const Function& function) : function(function) {}

    int next();

private:
    const Function& function;
    int last = 0;
};

// The instruction a new text reads as, at a source line; the text is kept
// in the function's arena, which its operands view.
Instruction newInstruction(Function& function, std::string text, int sourceLine);

} // namespace Optimizer
