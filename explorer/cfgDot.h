#pragma once

// Control-flow graphs in Graphviz's DOT language: one node per basic block,
// labelled with its number and its instructions, one edge per way out of the
// block (blockExits, which gives IRFunction::rebuildCFG its successors too).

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
