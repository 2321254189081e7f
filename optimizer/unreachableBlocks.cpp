// Unreachable-block removal: a walk from the entry block (the first) along
// jumps and fall-through. The blocks that stay keep their numbers and their
// order; a block that falls through always falls into a reachable one, so
// removing the others changes no fall-through.
#include "optimizer/loops.h"
#include "optimizer/passes.h"

#include <vector>

namespace Optimizer {
namespace {

std::vector<bool> reachableBlocks(const Function& function) {
    // By block number: the block's index, or none.
    std::vector<std::size_t> indexOf(blockNumberBound(function), NO_BLOCK);
    for (std::size_t i = function.blocks.size(); i-- > 0;) {
        indexOf[static_cast<std::size_t>(function.blocks[i].number)] = i;
    }
    std::vector<bool> reached(function.blocks.size(), false);
    std::vector<std::size_t> pending;
    const auto reach = [&](std::size_t index) {
        if (!reached[index]) {
            reached[index] = true;
            pending.push_back(index);
        }
    };
    if (!function.blocks.empty()) {
        reach(0);
    }
    while (!pending.empty()) {
        const std::size_t index = pending.back();
        pending.pop_back();
        const Block& block = function.blocks[index];
        for (const Instruction& instruction : block.instructions) {
            const IRForm form = instruction.code.form;
            if (form == IRForm::Jump || form == IRForm::ConditionalJump) {
                const auto target = static_cast<std::size_t>(instruction.code.target);
                if (target < indexOf.size() && indexOf[target] != NO_BLOCK) {
                    reach(indexOf[target]);
                }
            }
        }
        if (fallsThrough(block) && index + 1 < function.blocks.size()) {
            reach(index + 1);
        }
    }
    return reached;
}

} // namespace

bool removeUnreachableBlocks(Function& function) {
    const std::vector<bool> reached = reachableBlocks(function);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < function.blocks.size(); ++i) {
        if (!reached[i]) {
            continue;
        }
        if (kept != i) {
            function.blocks[kept] = std::move(function.blocks[i]);
        }
        ++kept;
    }
    const bool changed = kept != function.blocks.size();
    function.blocks.resize(kept);
    return changed;
}

} // namespace Optimizer
