#pragma once

#include "shared/vornir-cfg/ir-basic-block.h"

#include <optional>
#include <vector>

// One way control leaves a basic block. A target reached in more than one way
// is one exit that records each of them; a plain goto records neither.
struct BlockExit {
    int target;
    bool taken = false;        // the target of a conditional jump
    bool fallsThrough = false; // the next block, reached by running off the end
};

// How control leaves a block, in the order of its jumps, the fall-through
// last: every jump up to and including the first goto, return or call of
// exit (nothing after that runs), and the next block, if there is one and
// none of those ends the block.
std::vector<BlockExit> blockExits(const IRBasicBlock& block, std::optional<int> next);
