#pragma once

// Arrays that a counting loop fills before anything reads them, so that the
// back end need not clear them in the prologue. The one shape proven: the
// blocks before the loop run straight into it without touching the array
// and set the counter to 0; the loop's first test leaves when the counter
// reaches the array's length; its body runs straight back to the test,
// stores the element at the counter on every round and then adds 1 to the
// counter, and reads no element of the array. Anything else keeps its
// clearing.
#include "shared/vornir-cfg/ir-function.h"

#include <vector>

namespace Optimizer {

// Sets fillsArray on the stores of such a loop. arrayLengths by name
// number, 0 for a scalar.
void markFillingStores(IRFunction& function, const std::vector<int>& arrayLengths);

} // namespace Optimizer
