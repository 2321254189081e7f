#pragma once

// The dominator tree of a flow graph: a block dominates another if every
// path from the entry to the other's start passes its start.
#include "shared/vornir-cfg/flow-graph.h"

#include <cstdint>
#include <utility>
#include <vector>

class DominatorTree {
public:
    static constexpr std::uint32_t NONE = UINT32_MAX;

    explicit DominatorTree(const FlowGraph& graph);

    bool reachable(std::uint32_t block) const { return idom[block] != NONE; }
    // The immediate dominator; the entry's is itself, NONE where the entry
    // does not reach.
    std::uint32_t immediateDominator(std::uint32_t block) const { return idom[block]; }
    // Whether a dominates b; a block dominates itself, and no block the
    // entry does not reach dominates or is dominated.
    bool dominates(std::uint32_t a, std::uint32_t b) const {
        return reachable(a) && reachable(b) && steps[a].first <= steps[b].first &&
               steps[b].second <= steps[a].second;
    }

    // A depth-first walk of the tree from the entry: `enter` sees a block
    // before the blocks it dominates, `leave` after them; children in the
    // order of their blocks.
    template <typename Enter, typename Leave>
    void walk(Enter enterBlock, Leave leaveBlock) const {
        if (idom.empty()) {
            return;
        }
        // (block, next child to visit)
        std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{0, childStart[0]}};
        enterBlock(0);
        while (!stack.empty()) {
            auto& [block, next] = stack.back();
            if (next < childStart[block + 1]) {
                const std::uint32_t child = children[next++];
                enterBlock(child);
                stack.push_back({child, childStart[child]});
                continue;
            }
            leaveBlock(block);
            stack.pop_back();
        }
    }

private:
    void gatherChildren();
    void numberWalk();

    std::vector<std::uint32_t> idom;
    // Each block's children in the tree, from childStart[block].
    std::vector<std::uint32_t> children;
    std::vector<std::uint32_t> childStart;
    // Each block's steps in the walk, as (enter, leave).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> steps;
};
