// Branch folding: "if <literal> goto Bn" either always jumps (a goto) or
// never does (it goes, and the block falls through). Instructions after a
// block's first goto or return never run and go too.
#include "optimizer/folding.h"
#include "optimizer/passes.h"

namespace Optimizer {
namespace {

bool endsBlock(IRForm form) {
    return form == IRForm::Jump || form == IRForm::Return || form == IRForm::ReturnValue;
}

bool foldBranch(StructuredInstruction& code) {
    if (code.form != IRForm::ConditionalJump) {
        return false;
    }
    const std::optional<bool> taken = literalTruth(code.left);
    if (!taken) {
        return false;
    }
    if (!*taken) {
        return true;
    }
    StructuredInstruction jump;
    jump.form = IRForm::Jump;
    jump.target = code.target;
    code = std::move(jump);
    return false;
}

bool foldInBlock(Block& block) {
    bool changed = false;
    bool ended = false;
    for (Instruction& instruction : block.instructions) {
        if (ended) {
            instruction.removed = true;
            changed = true;
            continue;
        }
        const bool wasConditional = instruction.code.form == IRForm::ConditionalJump;
        if (foldBranch(instruction.code)) {
            instruction.removed = true;
        }
        changed = changed || (wasConditional && (instruction.removed ||
                                                 instruction.code.form == IRForm::Jump));
        ended = !instruction.removed && endsBlock(instruction.code.form);
    }
    if (changed) {
        removeMarked(block);
    }
    return changed;
}

} // namespace

bool foldBranches(Function& function) { return changeEachBlock(function, foldInBlock); }

} // namespace Optimizer
