#pragma once

#include "shared/vornir-cfg/ir-basic-block.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// One way control leaves a basic block. A target reached in more than one way
// is one exit that records each of them; a plain goto records neither.
struct BlockExit {
    int target;
    bool taken = false;        // the target of a conditional jump
    bool fallsThrough = false; // the next block, reached by running off the end
    // The index of the first instruction that leaves by it; the block's
    // count of instructions for the fall-through alone.
    std::uint32_t at = 0;
};

// Whether a call of exit ends its block. It ends the program, but the back
// end has always laid its code out and kept its values as if the block
// went on after it, and its output stays as it is.
enum class ExitCall : std::uint8_t { EndsBlock, RunsOn };

// How control leaves a block, in the order of its jumps, the fall-through
// last: every jump up to and including the first goto, return or call of
// exit (nothing after that runs), and the next block, if there is one and
// none of those ends the block.
std::vector<BlockExit> blockExits(const IRBasicBlock& block, std::optional<int> next);
// The same over a block's instructions, into `exits` (a list kept for its
// room from block to block); `spellings` names their callees. The number of
// the block's instructions that can run: up to and including the first
// goto, return or (where it ends the block) call of exit.
std::uint32_t blockExits(std::span<const IRInstruction> instructions, std::optional<int> next,
                         const IRSpellings& spellings, ExitCall exitCall,
                         std::vector<BlockExit>& exits);
