#pragma once

// The passes, each on one function. Each returns whether it changed
// anything, so the pipeline knows when to stop.
#include "optimizer/function.h"

namespace Optimizer {

// Within a block: names holding a known literal are replaced by it (an
// integer also as an element's index), operations whose operands are all
// literals become copies of their value, and x + 0, x * 1 and the like
// copies of x.
bool propagateConstants(Function& function);
// Whole function: a name every write of which copies one number or boolean
// literal is read as that literal where one of its writes dominates the read.
bool propagateDominatingConstants(Function& function);
// Within a block: after x = y, reads of x read y while neither changes,
// elements' indexes included.
bool propagateCopies(Function& function);
// Within a block: an operation already computed into a temporary whose
// operands have not changed since is a copy of that temporary.
bool eliminateCommonSubexpressions(Function& function);
// Whole function: computations in a loop whose operands the loop does not
// change move to a block that runs once before the loop.
bool hoistLoopInvariants(Function& function);
// Whole function: in a loop that steps an integer k by a literal, products
// of k and an invariant become a name stepped with k.
bool reduceInductionVariables(Function& function);
// Whole function: writes of names nothing reads, and writes the block
// writes over before reading, where the write has no other effect.
bool removeDeadCode(Function& function);
// A conditional jump on a literal becomes a jump or nothing; what follows a
// jump or a return in its block is dropped.
bool foldBranches(Function& function);
// Blocks no path from the entry (the first block) reaches.
bool removeUnreachableBlocks(Function& function);
// Jumps to the next block go; a block nothing jumps to joins the one before
// it if that one falls through.
bool mergeBlocks(Function& function);
// Self calls in tail position, alone or under integer + or *, become a
// loop back to just after the parameters.
bool removeTailRecursion(Function& function);
// In a small function, each self call becomes, once, a copy of the body:
// fresh names and blocks, returns jumping to what followed the call.
bool inlineSelfCalls(Function& function);

// Every pass, rounds of them until nothing changes (a few at most).
void optimizeFunction(Function& function);

} // namespace Optimizer
