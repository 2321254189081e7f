#pragma once

// What the passes that write new code into a function share: names and
// block numbers the function does not use yet, and new instructions.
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

// New instructions at a source line, made from operands that the function
// keeps (see operands.h); no text is written or read.
Instruction jumpInstruction(int target, int sourceLine);
Instruction conditionalJumpInstruction(const IROperand& condition, int target, int sourceLine);
// destination = value, in the form such a copy has always been compiled in
// (see spellSignAsOperator).
Instruction copyInstruction(const IROperand& destination, const IROperand& value,
                            int sourceLine);
Instruction operationInstruction(const IROperand& destination, const IROperand& left,
                                 const Operators::Operator& op, const IROperand& right,
                                 int sourceLine);

} // namespace Optimizer
