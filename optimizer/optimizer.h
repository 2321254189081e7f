#pragma once

// The IR optimizer behind -O: it reads each function of a lowered program,
// runs the passes over it a few rounds, and writes the result back as IR
// text, which the dump and the back end read as they read the lowering's.
#include "shared/vornir-cfg/ir-program.h"

namespace Optimizer {

IRProgram optimizeProgram(const IRProgram& program);

} // namespace Optimizer
