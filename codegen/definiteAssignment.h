#pragma once

// Which frame slots can be read before anything is written to them, on some
// path through a function: only those need to start at zero. A must-analysis
// over the blocks: a slot is assigned at a block's entry when it is assigned
// at the end of every path that reaches it.
#include "shared/vornir-cfg/ir-structured.h"

#include <cstdint>
#include <span>
#include <vector>

struct FlowBlock {
    int number = 0;
    std::span<const StructuredInstruction> instructions;
};

// Arrays longer than this are tracked as a whole: always zeroed.
constexpr int MAX_TRACKED_ARRAY = 64;

// For each slot (arrayLengths[slot] is 0 for a scalar), one flag per element
// (one for a scalar): whether it may be read before it is written. An array
// too long to track gets no flags: all of it may be. The
// operands' slots must be resolved. Blocks run in order when one falls into
// the next.
std::vector<std::vector<bool>> slotsReadBeforeWritten(std::span<const FlowBlock> blocks,
                                                      const std::vector<int>& arrayLengths);
