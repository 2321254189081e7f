#pragma once

// What the loop passes share: the control-flow graph by block index with its
// dominators, the natural loops of its back edges, and the preheader, a
// block that runs once before each entry to a loop.
//
// The blocks are the dump's: a conditional jump may leave one in the middle,
// but every jump lands at a block's start, so a block's instructions run in
// order from its first up to wherever it is left.
#include "optimizer/function.h"

#include <cstdint>
#include <vector>

namespace Optimizer {

// No block: an index out of range.
constexpr std::size_t NO_BLOCK = SIZE_MAX;

bool isJump(IRForm form);
// Whether the block may go on into the next one (no goto or return in it).
bool fallsThrough(const Block& block);

// Edges and immediate dominators, by block index; block 0 is the entry.
class FlowGraph {
public:
    explicit FlowGraph(const Function& function);

    // The index of the block of this number, or NO_BLOCK.
    std::size_t index(int number) const;
    // Whether every path from the entry to b's start passes a's start.
    bool dominates(std::size_t a, std::size_t b) const;
    bool reachable(std::size_t block) const { return enter[block] != NO_BLOCK; }

    std::vector<std::vector<std::size_t>> successors;
    std::vector<std::vector<std::size_t>> predecessors;

private:
    void addEdges(const Function& function, std::size_t from);
    void addEdge(std::size_t from, std::size_t to);
    std::vector<std::size_t> reversePostorder() const;
    void computeDominators();
    void numberDominatorTree();
    std::size_t intersect(std::size_t a, std::size_t b,
                          const std::vector<std::size_t>& position) const;

    std::vector<std::size_t> indexOf;
    std::vector<std::size_t> idom;
    // Each block's first and last step in a walk of the dominator tree;
    // NO_BLOCK for a block the entry does not reach.
    std::vector<std::size_t> enter;
    std::vector<std::size_t> leave;
};

// A set of blocks by number, sorted: a loop holds few of its function's
// blocks, and a table over all of them for each loop would grow with the
// square of the function's size.
using BlockSet = std::vector<int>;
bool has(const BlockSet& set, int number);
void include(BlockSet& set, int number);

// No loop: an index out of range.
constexpr std::size_t NO_LOOP = SIZE_MAX;

struct Loop {
    int header = 0;
    // The loop's blocks, and those of them that run on every iteration
    // (they dominate every back edge's source).
    BlockSet body;
    BlockSet everyIteration;
    // The blocks outside that jump or fall into the header, by number, in
    // the function's order.
    std::vector<int> entries;
    // The innermost loop around this one, by index in findLoops' result, or
    // NO_LOOP.
    std::size_t parent = NO_LOOP;
};

// Each block's index by its number, refreshed when a block is inserted.
class BlockPositions {
public:
    explicit BlockPositions(const Function& function) { refresh(function); }
    void refresh(const Function& function);
    std::size_t of(int number) const { return indexOf[static_cast<std::size_t>(number)]; }
    // The indices of the set's blocks, in the function's order.
    std::vector<std::size_t> of(const BlockSet& set) const;

private:
    std::vector<std::size_t> indexOf;
};

// Innermost first: an inner loop's body is a strict part of an outer one's.
std::vector<Loop> findLoops(const Function& function);
// Whether some jump goes to its own block or an earlier one: without one
// there is no loop.
bool jumpsBack(const Function& function);

// Puts the instructions where they run once before each entry to the loop,
// after what runs there already: at the end of the one block outside that
// leads to the header, if it leads nowhere else on the way, or in a new block
// (numbered `nextNumber`, which then counts on) that the outside jumps go
// through instead, and then refreshes the positions. The block's number.
// The loop's entries must be those findLoops found: what a pass does to
// other loops of its result leaves the ways into this one as they were.
int placeInPreheader(Function& function, BlockPositions& positions, const Loop& loop,
                     std::vector<Instruction> instructions, int& nextNumber);
// The preheader of loops[inner] belongs to every loop of `loops` (innermost
// first) around it, and runs on each of their iterations where the header
// does.
void includeInEnclosingLoops(std::vector<Loop>& loops, std::size_t inner, int preheader);

} // namespace Optimizer
