#pragma once

// The marks the back end obeys on a function's element accesses, set once
// the passes are done: which indexes are proven in range (indexRanges.h)
// and which stores fill their array before it is read (filledArrays.h).
#include "shared/symboltable/symbolTable.h"
#include "shared/vornir-cfg/ir-function.h"

#include <vector>

namespace Optimizer {

// By name number: the length of the array the function declares so, 0 for
// a scalar. A name's symbol is the first its function's scope files under
// its spelling, as for the back end's frame.
std::vector<int> arrayLengths(const IRFunction& function, const SymbolTable& symbols);

void markElementAccesses(IRFunction& function, const SymbolTable& symbols);

} // namespace Optimizer
