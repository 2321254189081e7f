#pragma once

// Liveness of a function's scalar slots over its blocks, and one live
// interval per slot over the instructions in the order they are written
// out: the register allocator's input.
#include "codegen/definiteAssignment.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Positions are instruction indexes across the blocks, block after block.
// A slot is in a register from `start` to `end`, both included.
struct LiveInterval {
    std::uint32_t slot = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    // The value is needed after a call that does not write it, by a
    // runtime call that a conversion or a concatenation makes, or as the
    // index of an element passed to a call: a caller-saved register will
    // not do.
    bool crossesCall = false;
    // The value is an argument of a function call. The arguments are moved
    // into place before anything is overwritten, so a caller-saved register
    // will do if nothing needs the value after.
    bool passedToCall = false;
};

// Whether the instruction calls out of the function: a call, a conversion
// done by the runtime, or a concatenation. Operand types must be filled.
bool callsOut(const StructuredInstruction& instruction);

// The intervals of the slots marked in `candidates`, ordered by start. An
// argument counts as read by the call that takes it, where it is loaded.
// The candidates must be written before they are read on every path (no
// slot that definite assignment finds read first).
std::vector<LiveInterval> liveIntervals(std::span<const FlowBlock> blocks,
                                        const std::vector<bool>& candidates);
