// The pass pipeline: rounds of every pass until a round changes nothing, or
// the round limit. Each pass is linear in the function's size, and so is a
// round.
#include "optimizer/optimizer.h"
#include "optimizer/passes.h"

namespace Optimizer {
namespace {

// Later rounds find little: folding feeds branches, branches feed
// unreachable blocks, and both feed dead code, which settles fast.
constexpr int MAX_ROUNDS = 4;

bool runRound(Function& function) {
    bool changed = false;
    changed = foldBranches(function) || changed;
    changed = removeUnreachableBlocks(function) || changed;
    changed = mergeBlocks(function) || changed;
    changed = propagateCopies(function) || changed;
    changed = propagateConstants(function) || changed;
    changed = eliminateCommonSubexpressions(function) || changed;
    changed = removeDeadCode(function) || changed;
    changed = removeTailRecursion(function) || changed;
    return changed;
}

} // namespace

void optimizeFunction(Function& function) {
    for (int round = 0; round < MAX_ROUNDS; ++round) {
        if (!runRound(function)) {
            return;
        }
    }
}

IRProgram optimizeProgram(const IRProgram& program) {
    IRProgram optimized;
    for (const IRFunction& irFunction : program.getFunctions()) {
        Function function = readFunction(irFunction);
        optimizeFunction(function);
        writeFunction(function, optimized);
    }
    return optimized;
}

} // namespace Optimizer
