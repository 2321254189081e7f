/*
 * Turns a list of blocks into edges between block indexes, stored flat with a start offset per
 * block. Construction runs in a fixed order: the number lookup is prepared, each block's exits
 * become successor edges, and the predecessor lists are then derived from those. Jumps name blocks
 * by number, so each target is translated to an index first, and one that matches no block yields
 * no edge.
 */
#include "shared/vornir-cfg/flow-graph.h"

#include <algorithm>

std::vector<BlockSpan> blockSpans(const IRFunction& function) {
    std::vector<BlockSpan> spans;
    spans.reserve(function.getBlocks().size());
    for (const IRBasicBlock& block : function.getBlocks()) {
        spans.push_back({block.getNumber(), block.getInstructions()});
    }
    return spans;
}

FlowGraph::FlowGraph(std::span<const BlockSpan> blocks, const IRSpellings& spellings,
                     ExitCall exitCall)
    : blocks_(blocks) {
    indexBlocks();
    lengths.reserve(blocks.size());
    successorStart.reserve(blocks.size() + 1);
    // Rarely more than two ways out of a block.
    successorEdges.reserve(2 * blocks.size());
    std::vector<BlockExit> exits;
    for (std::uint32_t block = 0; block < size(); ++block) {
        // The start is noted before the block's edges are appended; the extra entry after the loop
        // closes the last block's range.
        successorStart.push_back(static_cast<std::uint32_t>(successorEdges.size()));
        addEdges(block, spellings, exitCall, exits);
    }
    successorStart.push_back(static_cast<std::uint32_t>(successorEdges.size()));
    gatherPredecessors();
}

// A jump needs no search where each block's number is the first one's plus
// its index; other numberings are sorted for one.
void FlowGraph::indexBlocks() {
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        // Numbers 4, 5, 6 pass and leave the sorted list empty. With 4, 6, 5 the second differs by
        // 2 instead of 1, so the list is built. The subtraction is done in 64 bits so that it
        // cannot overflow.
        if (blocks_[i].number - std::int64_t{blocks_[0].number} != static_cast<std::int64_t>(i)) {
            sortedNumbers.reserve(blocks_.size());
            for (std::uint32_t block = 0; block < size(); ++block) {
                sortedNumbers.emplace_back(blocks_[block].number, block);
            }
            std::sort(sortedNumbers.begin(), sortedNumbers.end());
            return;
        }
    }
}

std::uint32_t FlowGraph::index(int number) const {
    if (blocks_.empty()) {
        return NO_BLOCK;
    }
    if (sortedNumbers.empty()) {
        const std::int64_t at = number - std::int64_t{blocks_[0].number};
        return at >= 0 && at < static_cast<std::int64_t>(blocks_.size())
                   ? static_cast<std::uint32_t>(at)
                   : NO_BLOCK;
    }
    // Pairs sort by number and then by index, so searching from index 0 lands on the earliest
    // block of that number.
    const auto found = std::lower_bound(sortedNumbers.begin(), sortedNumbers.end(),
                                        std::pair<int, std::uint32_t>(number, 0));
    return found != sortedNumbers.end() && found->first == number ? found->second : NO_BLOCK;
}

// The fall-through goes to the next block by its place, whatever its number;
// a jump and the fall-through to one block are one edge, left by the jump.
void FlowGraph::addEdges(std::uint32_t block, const IRSpellings& spellings, ExitCall exitCall,
                         std::vector<BlockExit>& exits) {
    const std::optional<int> next =
        block + 1 < size() ? std::optional<int>(blocks_[block + 1].number) : std::nullopt;
    const std::size_t first = successorEdges.size();
    const auto add = [&](std::uint32_t to, std::uint32_t at) {
        // Looks only at edges from first onwards, which are this block's own.
        const bool known = std::any_of(successorEdges.begin() + static_cast<std::ptrdiff_t>(first),
                                       successorEdges.end(),
                                       [to](const FlowEdge& edge) { return edge.block == to; });
        if (to != NO_BLOCK && !known) {
            successorEdges.push_back({to, at});
        }
    };
    lengths.push_back(blockExits(blocks_[block].instructions, next, spellings, exitCall, exits));
    for (const BlockExit& exit : exits) {
        // A plain goto sets neither flag, so it is the second test that lets it through. An exit
        // that is only a fall-through skips the number lookup.
        if (exit.taken || !exit.fallsThrough) {
            add(index(exit.target), exit.at);
        }
        if (exit.fallsThrough) {
            // Uses the index, not the number: if blocks 0 and 1 both have number 3, a conditional
            // jump to 3 in block 0 leads to block 0, while its fall-through leads to block 1.
            add(block + 1, lengths.back());
        }
    }
}

void FlowGraph::gatherPredecessors() {
    predecessorStart.assign(blocks_.size() + 1, 0);
    for (const FlowEdge& edge : successorEdges) {
        // Counts go one slot up so that the running sum turns them into starts: blocks with 0, 2
        // and 1 incoming edges give 0, 0, 2, 1 and then 0, 0, 2, 3.
        ++predecessorStart[edge.block + 1];
    }
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
        predecessorStart[block + 1] += predecessorStart[block];
    }
    predecessorEdges.resize(successorEdges.size());
    // A separate write position for each block, so the starts themselves stay intact.
    std::vector<std::uint32_t> next(predecessorStart.begin(), predecessorStart.end() - 1);
    for (std::uint32_t from = 0; from < size(); ++from) {
        for (const FlowEdge& edge : successors(from)) {
            predecessorEdges[next[edge.block]++] = {from, edge.at};
        }
    }
}

std::vector<std::uint32_t> FlowGraph::reversePostorder() const {
    std::vector<std::uint32_t> order;
    if (blocks_.empty()) {
        return order;
    }
    std::vector<bool> seen(blocks_.size(), false);
    // (block, next successor to visit)
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{0, 0}};
    seen[0] = true;
    while (!stack.empty()) {
        auto& [block, next] = stack.back();
        const std::span<const FlowEdge> out = successors(block);
        if (next < out.size()) {
            // The position advances before the push below, which may move the stack and leave
            // block and next dangling.
            const std::uint32_t to = out[next++].block;
            if (!seen[to]) {
                seen[to] = true;
                stack.push_back({to, 0});
            }
            continue;
        }
        // A block is listed once its successors have been followed. With edges 0 to 1 and 2, and 1
        // and 2 to 3, the list is 3, 1, 2, 0, reversed to 0, 2, 1, 3.
        order.push_back(block);
        stack.pop_back();
    }
    std::reverse(order.begin(), order.end());
    return order;
}
