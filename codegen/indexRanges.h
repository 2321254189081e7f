#pragma once

// Which element accesses have an index proven to lie in [0, length), so
// that -O can leave out their bounds check. A forward analysis over the
// blocks keeps, for each integer name that may reach an index, whether it
// is certainly non-negative and a bound it is certainly below. Literals,
// sums and products of bounded non-negative values (which cannot wrap) and
// the branches of comparisons give facts; anything else knows nothing.
// Where a bound grows at a block's entry it is dropped, so a loop that only
// counts up is bounded by its own condition or not at all. A name stepped
// by a literal right after a counter is also followed through its
// difference from a multiple of the counter, so it is bounded by the
// counter's bound.
#include "codegen/definiteAssignment.h"

#include <cstdint>
#include <span>
#include <vector>

// Flags by instruction (in the order of the blocks' spans): which of its
// element operands are in range.
enum IndexInRange : std::uint8_t {
    DESTINATION_IN_RANGE = 1,
    LEFT_IN_RANGE = 2,
    RIGHT_IN_RANGE = 4,
};

// arrayLengths by slot, 0 for a scalar. The operands' slots must be
// resolved.
std::vector<std::uint8_t> indexesInRange(std::span<const FlowBlock> blocks,
                                         const std::vector<int>& arrayLengths);
