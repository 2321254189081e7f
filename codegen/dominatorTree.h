#pragma once

// The dominator tree of a flow graph given by its edges, block 0 the
// entry: a block dominates another if every path from the entry to the
// other passes it.
#include <cstdint>
#include <span>
#include <vector>

class DominatorTree {
public:
    static constexpr std::uint32_t NONE = UINT32_MAX;

    // The graph in rows: the blocks `block` may continue in are
    // successors[start[block]] up to successors[start[block + 1]], each
    // below the count of blocks, start.size() - 1.
    DominatorTree(std::span<const std::uint32_t> start, std::span<const std::uint32_t> successors);

    bool reachable(std::uint32_t block) const { return idom[block] != NONE; }
    // The immediate dominator; the entry's is itself, NONE where the entry
    // does not reach.
    std::uint32_t immediateDominator(std::uint32_t block) const { return idom[block]; }

    // A depth-first walk of the tree from the entry: `enter` sees a block
    // before the blocks it dominates, `leave` after them.
    template <typename Enter, typename Leave>
    void walk(Enter enter, Leave leave) const {
        if (idom.empty()) {
            return;
        }
        // (block, next child to visit)
        std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{0, childStart[0]}};
        enter(0);
        while (!stack.empty()) {
            auto& [block, next] = stack.back();
            if (next < childStart[block + 1]) {
                const std::uint32_t child = children[next++];
                enter(child);
                stack.push_back({child, childStart[child]});
                continue;
            }
            leave(block);
            stack.pop_back();
        }
    }

private:
    void gatherChildren();

    std::vector<std::uint32_t> idom;
    // Each block's children in the tree, from childStart[block].
    std::vector<std::uint32_t> children;
    std::vector<std::uint32_t> childStart;
};
