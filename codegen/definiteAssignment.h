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

// A slot, or one element of an array, that may be read before it is written.
struct ReadFirst {
    std::uint32_t slot;
    // The element; WHOLE_ARRAY for every element of an array too long to track.
    int element;
};
constexpr int WHOLE_ARRAY = -1;

// What may be read before it is written, by slot then element
// (arrayLengths[slot] is 0 for a scalar). The operands' slots must be
// resolved. Blocks run in order when one falls into the next.
std::vector<ReadFirst> slotsReadBeforeWritten(std::span<const FlowBlock> blocks,
                                              const std::vector<int>& arrayLengths);
