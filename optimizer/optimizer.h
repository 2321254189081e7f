#pragma once

// The IR optimizer behind -O: it reads each function of a lowered program,
// runs the passes over it a few rounds, and writes the result back as IR
// text, which the dump and the back end read as they read the lowering's.
// It consumes the lowered program: each lowered function is freed once its
// optimised version is written, so the two programs are never whole side by
// side.
// Last, it marks the element accesses the back end need not check and the
// arrays it need not clear (elementMarks.h); the symbols give the arrays'
// lengths.
#include "shared/symboltable/symbolTable.h"
#include "shared/vornir-cfg/ir-program.h"

namespace Optimizer {

IRProgram optimizeProgram(IRProgram program, const SymbolTable& symbols);

} // namespace Optimizer
