// The pass pipeline: rounds of every pass until a round changes nothing, or
// the round limit. Each pass is linear in the function's size, and so is a
// round.
#include "optimizer/optimizer.h"
#include "optimizer/elementMarks.h"
#include "optimizer/passes.h"
#include "shared/vornir-cfg/ir-verifier.h"

#include <array>
#include <iterator>
#include <utility>
#include <vector>

namespace Optimizer {
namespace {

// Later rounds find little: folding feeds branches, branches feed
// unreachable blocks, and both feed dead code, which settles fast.
constexpr int MAX_ROUNDS = 4;

struct Pass {
    const char* name;
    bool (*run)(Function&);
};

// In the order a round runs them.
constexpr Pass PASSES[] = {
    {"branch folding", foldBranches},
    {"unreachable blocks", removeUnreachableBlocks},
    {"block merging", mergeBlocks},
    {"copy propagation", propagateCopies},
    {"dominating constants", propagateDominatingConstants},
    {"constant propagation", propagateConstants},
    {"common subexpressions", eliminateCommonSubexpressions},
    {"loop-invariant code", hoistLoopInvariants},
    {"induction variables", reduceInductionVariables},
    {"dead code", removeDeadCode},
    {"tail recursion", removeTailRecursion},
    {"self inlining", inlineSelfCalls},
};
constexpr std::size_t PASS_COUNT = std::size(PASSES);

// In the builds that test for faults, the function as the pass left it must
// be well formed.
void verify([[maybe_unused]] const Function& function, [[maybe_unused]] const char* stage) {
#ifdef VORNCC_VERIFY_IR
    IRProgram written;
    writeFunction(function, written);
    requireWellFormed(written.getFunctions().front(), stage,
                      function.typed ? IRTyping::Complete : IRTyping::Known);
#endif
}

// Skips a pass that changed nothing when it last ran, if no pass has
// changed the function since: it would change nothing again. So a round
// costs only the passes with something new to see, and the result is that
// of running them all.
class Rounds {
public:
    explicit Rounds(Function& function) : function(function) { settledAt.fill(-1); }

    bool run() {
        bool changed = false;
        for (std::size_t pass = 0; pass < PASS_COUNT; ++pass) {
            if (settledAt[pass] == changes) {
                continue;
            }
            if (PASSES[pass].run(function)) {
                verify(function, PASSES[pass].name);
                ++changes;
                changed = true;
            } else {
                settledAt[pass] = changes;
            }
        }
        return changed;
    }

private:
    Function& function;
    // How many passes have changed the function so far.
    long changes = 0;
    // For each pass, the count of changes when it last changed nothing.
    std::array<long, PASS_COUNT> settledAt;
};

} // namespace

void optimizeFunction(Function& function) {
    Rounds rounds(function);
    for (int round = 0; round < MAX_ROUNDS; ++round) {
        if (!rounds.run()) {
            return;
        }
    }
}

IRProgram optimizeProgram(IRProgram program, const SymbolTable& symbols) {
    IRProgram optimized;
    std::vector<IRFunction> lowered = program.takeFunctions();
    for (IRFunction& slot : lowered) {
        // Goes at the end of the iteration, after `function`, which views
        // its names and spellings until it is written.
        const IRFunction irFunction = std::move(slot);
        Function function = readFunction(irFunction);
        optimizeFunction(function);
        writeFunction(function, optimized);
        markElementAccesses(optimized.lastFunction(), symbols);
    }
    return optimized;
}

} // namespace Optimizer
