#pragma once

// Which element accesses have an index proven to lie in [0, length), so
// that the back end can leave out their bounds check. A forward analysis
// over the blocks keeps, for each integer name that may reach an index,
// whether it is certainly non-negative and a bound it is certainly below.
// Literals, sums and products of bounded non-negative values (which cannot
// wrap) and the branches of comparisons give facts; anything else knows
// nothing. Where a bound grows at a block's entry it is dropped, so a loop
// that only counts up is bounded by its own condition or not at all. A name
// stepped by a literal right after a counter is also followed through its
// difference from a multiple of the counter, so it is bounded by the
// counter's bound.
#include "shared/vornir-cfg/ir-function.h"

#include <vector>

namespace Optimizer {

// Sets indexInRange on each element operand proven in range. arrayLengths
// by name number, 0 for a scalar.
void markIndexesInRange(IRFunction& function, const std::vector<int>& arrayLengths);

} // namespace Optimizer
