// Fresh names, block numbers and instructions for passes that write code.
#include "optimizer/newCode.h"

#include "optimizer/recursionFacts.h"

#include <algorithm>

namespace Optimizer {

void FreshNames::gatherUsedNames() {
    for (const Block& block : function.blocks) {
        for (const Instruction& instruction : block.instructions) {
            forEachNameReadText(instruction.code, [&](std::string_view name) { used.emplace(name); });
            if (const std::string_view* name = writtenNameText(instruction.code)) {
                used.emplace(*name);
            }
        }
    }
}

std::string FreshNames::next() {
    if (used.empty()) {
        gatherUsedNames();
    }
    std::string name;
    do {
        name = prefix + std::to_string(counter++);
    } while (!used.insert(name).second);
    return name;
}

int FreshBlockNumbers::next() {
    if (last == 0) {
        for (const Block& block : function.blocks) {
            last = std::max(last, block.number);
        }
    }
    return ++last;
}

Instruction newInstruction(Function& function, std::string text, int sourceLine) {
    StructuredInstruction code = readInstruction(function.texts.keep(std::move(text)));
    code.line = sourceLine;
    return {std::move(code), false, false};
}

} // namespace Optimizer
