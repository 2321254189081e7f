#pragma once

// Which frame slots can be read before anything is written to them, on some
// path through a function: only those need to start at zero. The names are
// found by the shared analysis (shared/vornir-cfg/read-before-written.h);
// here they become the slots frame planning gave them.
#include "codegen/framePlan.h"
#include "shared/vornir-cfg/ir-function.h"
#include "shared/vornir-cfg/ir-structured.h"
#include "shared/vornir-cfg/read-before-written.h"

#include <cstdint>
#include <span>
#include <vector>

// A block of structured instructions, as the back end's other flow
// analyses take it.
struct FlowBlock {
    int number = 0;
    std::span<const StructuredInstruction> instructions;
};

// A slot, or one element of an array, that may be read before it is written.
struct ReadFirst {
    std::uint32_t slot;
    // The element; WHOLE_ARRAY for every element of an array too long to track.
    int element;
};

// What may be read before it is written, by slot then element, with the
// slots the frame plan gives the function's names. Blocks run in order when
// one falls into the next, and on after a call of exit, as the back end
// lays them out.
std::vector<ReadFirst> slotsReadBeforeWritten(const IRFunction& function, const FramePlan& frame);
