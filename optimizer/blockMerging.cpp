// Block merging: a jump to the very next block goes (control falls there
// anyway), and a block that nothing jumps to joins the block before it when
// that one falls through: its only way in is that fall-through. Longer
// blocks give the per-block passes more to work on.
#include "optimizer/passes.h"

#include <vector>

namespace Optimizer {
namespace {

bool endsWithTerminator(const Block& block) {
    if (block.instructions.empty()) {
        return false;
    }
    const IRForm form = block.instructions.back().code.form;
    return form == IRForm::Jump || form == IRForm::Return || form == IRForm::ReturnValue;
}

bool dropJumpsToNextBlock(Function& function) {
    bool changed = false;
    for (std::size_t i = 0; i + 1 < function.blocks.size(); ++i) {
        auto& instructions = function.blocks[i].instructions;
        if (!instructions.empty() && instructions.back().code.form == IRForm::Jump &&
            instructions.back().code.target == function.blocks[i + 1].number) {
            instructions.pop_back();
            changed = true;
        }
    }
    return changed;
}

// By block number: whether any jump targets the block.
std::vector<bool> jumpTargets(const Function& function) {
    std::vector<bool> targets(blockNumberBound(function), false);
    for (const Block& block : function.blocks) {
        for (const Instruction& instruction : block.instructions) {
            const IRForm form = instruction.code.form;
            const auto target = static_cast<std::size_t>(instruction.code.target);
            if ((form == IRForm::Jump || form == IRForm::ConditionalJump) && target < targets.size()) {
                targets[target] = true;
            }
        }
    }
    return targets;
}

} // namespace

bool mergeBlocks(Function& function) {
    bool changed = dropJumpsToNextBlock(function);
    const std::vector<bool> targets = jumpTargets(function);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < function.blocks.size(); ++i) {
        Block& block = function.blocks[i];
        if (kept > 0 && !targets[static_cast<std::size_t>(block.number)] &&
            !endsWithTerminator(function.blocks[kept - 1])) {
            auto& into = function.blocks[kept - 1].instructions;
            into.insert(into.end(), std::make_move_iterator(block.instructions.begin()),
                        std::make_move_iterator(block.instructions.end()));
            changed = true;
            continue;
        }
        if (kept != i) {
            function.blocks[kept] = std::move(block);
        }
        ++kept;
    }
    function.blocks.resize(kept);
    return changed;
}

} // namespace Optimizer
