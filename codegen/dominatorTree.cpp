// Immediate dominators by the iterative scheme over the reverse postorder
// (Cooper, Harvey and Kennedy): a few sweeps for the structured flow the
// lowering makes.
#include "codegen/dominatorTree.h"

#include <algorithm>
#include <utility>

namespace {

// Walks depth first from block 0 with a stack of its own, so a long chain of blocks can't exhaust
// the call stack. Block b's successors are successors[start[b]] up to but not including start[b +
// 1], so start holds one entry more than there are blocks. Needs at least one block; unreached
// ones are left out of the result.
std::vector<std::uint32_t> reversePostorder(std::span<const std::uint32_t> start,
                                            std::span<const std::uint32_t> successors) {
    std::vector<std::uint32_t> order;
    std::vector<bool> seen(start.size() - 1, false);
    // (block, next successor to visit)
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{0, start[0]}};
    seen[0] = true;
    while (!stack.empty()) {
        auto& [block, next] = stack.back();
        if (next < start[block + 1]) {
            // The index must advance before the push, which may move the stack's storage and leave
            // block and next dangling.
            const std::uint32_t to = successors[next++];
            if (!seen[to]) {
                seen[to] = true;
                stack.push_back({to, start[to]});
            }
            continue;
        }
        order.push_back(block);
        stack.pop_back();
    }
    std::reverse(order.begin(), order.end());
    return order;
}

} // namespace

DominatorTree::DominatorTree(std::span<const std::uint32_t> start,
                             std::span<const std::uint32_t> successors) {
    // A block the entry can't reach keeps NONE for good.
    idom.assign(start.size() - 1, NONE);
    if (!idom.empty()) {
        computeImmediateDominators(start, successors);
    }
    gatherChildren();
}

void DominatorTree::computeImmediateDominators(std::span<const std::uint32_t> start,
                                               std::span<const std::uint32_t> successors) {
    const std::vector<std::uint32_t> order = reversePostorder(start, successors);
    std::vector<std::uint32_t> position(idom.size(), NONE);
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        position[order[i]] = i;
    }
    // The reached blocks' predecessors, in rows as the successors are.
    std::vector<std::uint32_t> firstPredecessor(idom.size() + 1, 0);
    for (const std::uint32_t from : order) {
        for (std::uint32_t at = start[from]; at < start[from + 1]; ++at) {
            // Counted one place ahead, so that the running sum below turns counts into row starts:
            // counts 0, 1, 2 become starts 0, 0, 1 and the end 3.
            ++firstPredecessor[successors[at] + 1];
        }
    }
    for (std::size_t block = 0; block < idom.size(); ++block) {
        firstPredecessor[block + 1] += firstPredecessor[block];
    }
    std::vector<std::uint32_t> predecessors(firstPredecessor.back());
    std::vector<std::uint32_t> next(firstPredecessor.begin(), firstPredecessor.end() - 1);
    for (const std::uint32_t from : order) {
        for (std::uint32_t at = start[from]; at < start[from + 1]; ++at) {
            predecessors[next[successors[at]]++] = from;
        }
    }
    // Climbs from whichever block lies later in the order until both meet. An immediate dominator
    // always precedes its block, so the climb ends at the entry at the latest.
    const auto intersect = [&](std::uint32_t a, std::uint32_t b) {
        while (a != b) {
            while (position[a] > position[b]) {
                a = idom[a];
            }
            while (position[b] > position[a]) {
                b = idom[b];
            }
        }
        return a;
    };
    // The entry is its own dominator while the sweeps run, which gives every climb a place to
    // stop.
    idom[0] = 0;
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 1; i < order.size(); ++i) {
            const std::uint32_t block = order[i];
            std::uint32_t dominator = NONE;
            for (std::uint32_t at = firstPredecessor[block]; at < firstPredecessor[block + 1];
                 ++at) {
                const std::uint32_t from = predecessors[at];
                // A back edge's source has no dominator yet in the first sweep and is passed over.
                // For edges 0 to 1 and 2, and both to 3, the order is 0, 2, 1, 3, and block 3
                // intersects 1 with 2, giving 0.
                if (idom[from] != NONE) {
                    dominator = dominator == NONE ? from : intersect(from, dominator);
                }
            }
            if (idom[block] != dominator) {
                idom[block] = dominator;
                changed = true;
            }
        }
    }
}

void DominatorTree::gatherChildren() {
    childStart.assign(idom.size() + 1, 0);
    // Starts at 1 because the entry, its own dominator, would otherwise become its own child.
    for (std::uint32_t block = 1; block < idom.size(); ++block) {
        if (idom[block] != NONE) {
            ++childStart[idom[block] + 1];
        }
    }
    for (std::size_t block = 0; block < idom.size(); ++block) {
        childStart[block + 1] += childStart[block];
    }
    children.resize(childStart.back());
    std::vector<std::uint32_t> next(childStart.begin(), childStart.end() - 1);
    for (std::uint32_t block = 1; block < idom.size(); ++block) {
        if (idom[block] != NONE) {
            // Filling in block order leaves each row of children ascending.
            children[next[idom[block]]++] = block;
        }
    }
}
