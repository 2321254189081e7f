#pragma once

// Control-flow graphs in Graphviz's DOT language: one node per basic block,
// labelled with its number and its instructions, one edge per successor.
// The successors are those of IRFunction::rebuildCFG, which the lowering and
// the optimiser have run on the programs they hand on.

#include <iosfwd>

class IRFunction;
class IRProgram;

namespace Explorer {

// The --cfg-dump file: one digraph, each function a cluster of its own.
void writeProgramDot(const IRProgram& program, std::ostream& out);
// One function as a digraph of its own, as the explorer page draws it. Its
// nodes are named B<number>.
void writeFunctionDot(const IRFunction& function, std::ostream& out);

} // namespace Explorer
