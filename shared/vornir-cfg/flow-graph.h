#pragma once

// A function's flow graph by block index, block 0 the entry: each block's
// exits (from blockExits) as edges to the blocks they lead to, and the
// edges into each block. The optimiser and the back end build it over the
// blocks they hold; the dominator tree and read-before-written take it.
#include "shared/vornir-cfg/block-exits.h"
#include "shared/vornir-cfg/ir-function.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// A block as the flow analyses take it: its number and its instructions.
struct BlockSpan {
    int number = 0;
    std::span<const IRInstruction> instructions;
};

// A function's blocks in its order, viewing its instructions.
std::vector<BlockSpan> blockSpans(const IRFunction& function);

// An edge as one of its ends sees it: the block at the other end, and the
// index in the edge's source block of the instruction that leaves by it
// (the count of instructions that run there, for the fall-through).
struct FlowEdge {
    std::uint32_t block;
    std::uint32_t at;
};

class FlowGraph {
public:
    static constexpr std::uint32_t NO_BLOCK = UINT32_MAX;

    // The blocks in fall-through order; they, and the instructions they
    // view, must outlive the graph. `spellings` names the calls' callees.
    FlowGraph(std::span<const BlockSpan> blocks, const IRSpellings& spellings,
              ExitCall exitCall = ExitCall::EndsBlock);

    std::uint32_t size() const { return static_cast<std::uint32_t>(blocks_.size()); }
    std::span<const BlockSpan> blocks() const { return blocks_; }
    // The index of the block of this number, or NO_BLOCK; of blocks that
    // share a number, the first. A jump to a number no block has goes nowhere.
    std::uint32_t index(int number) const;
    // In the order of the block's exits, the fall-through last.
    std::span<const FlowEdge> successors(std::uint32_t block) const {
        return edgesFrom(successorEdges, successorStart, block);
    }
    // In the order of the blocks they leave.
    std::span<const FlowEdge> predecessors(std::uint32_t block) const {
        return edgesFrom(predecessorEdges, predecessorStart, block);
    }
    // How many of the block's instructions can run: none after the first
    // goto or return (or call of exit, where it ends the block).
    std::uint32_t runningLength(std::uint32_t block) const { return lengths[block]; }
    // The blocks the entry reaches, in reverse postorder of a depth-first
    // walk from it that follows each block's successors in order.
    std::vector<std::uint32_t> reversePostorder() const;

private:
    static std::span<const FlowEdge> edgesFrom(const std::vector<FlowEdge>& edges,
                                               const std::vector<std::uint32_t>& start,
                                               std::uint32_t block) {
        return std::span(edges).subspan(start[block], start[block + 1] - start[block]);
    }
    void indexBlocks();
    void addEdges(std::uint32_t block, const IRSpellings& spellings, ExitCall exitCall,
                  std::vector<BlockExit>& exits);
    void gatherPredecessors();

    std::span<const BlockSpan> blocks_;
    // (number, index) of every block, sorted; empty when the numbers follow
    // one another from the first block's, as the lowering makes them.
    std::vector<std::pair<int, std::uint32_t>> sortedNumbers;
    std::vector<std::uint32_t> lengths;
    // Each block's edges from start[block] up to start[block + 1].
    std::vector<FlowEdge> successorEdges;
    std::vector<std::uint32_t> successorStart;
    std::vector<FlowEdge> predecessorEdges;
    std::vector<std::uint32_t> predecessorStart;
};
