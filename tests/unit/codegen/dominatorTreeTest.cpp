// The dominator tree of small flow graphs, block 0 the entry.
#include "codegen/dominatorTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Edges = std::vector<std::vector<std::uint32_t>>;
constexpr std::uint32_t NONE = DominatorTree::NONE;

// The tree of a graph given as each block's successors.
class Graph {
public:
    // Flattens the edges: the successors of block b end up at positions start[b] up to, but not
    // including, start[b + 1]. The edges {{1, 2}, {3}, {3}, {}} give successors {1, 2, 3, 3} and
    // start {0, 2, 3, 4, 4}.
    explicit Graph(const Edges& edges) {
        for (const auto& to : edges) {
            start.push_back(static_cast<std::uint32_t>(successors.size()));
            successors.insert(successors.end(), to.begin(), to.end());
        }
        // The closing offset gives the last block an end too, so start holds one entry more than
        // there are blocks.
        start.push_back(static_cast<std::uint32_t>(successors.size()));
    }
    // Callers keep the tree after the temporary Graph is gone, so the tree must not refer to these
    // vectors once built.
    DominatorTree tree() const { return DominatorTree(start, successors); }

private:
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> successors;
};

TEST(DominatorTree, FindsEachBlocksImmediateDominator) {
    struct Case {
        const char* what;
        Edges successors;
        // Indexed by block; the entry counts as its own immediate dominator, and a block no path
        // reaches has NONE.
        std::vector<std::uint32_t> immediateDominators;
    };
    // In the unreachable case, block 3 leads to block 2, yet that edge must not count: block 2
    // keeps 0 as its dominator.
    const Case cases[] = {
        {"a chain", {{1}, {2}, {}}, {0, 0, 1}},
        {"an if and an else meet", {{1, 2}, {3}, {3}, {}}, {0, 0, 0, 0}},
        {"a loop: its header dominates the body and the exit",
         {{1}, {2, 3}, {1}, {}}, {0, 0, 1, 1}},
        {"a loop back into the entry", {{1}, {0, 2}, {}}, {0, 0, 1}},
        {"a block no path reaches, and the block only it leads to",
         {{2}, {3}, {}, {2}}, {0, NONE, 0, NONE}},
        {"two ways into a loop", {{1, 2}, {2}, {1, 3}, {}}, {0, 0, 0, 2}},
        {"the clauses of a chain of conditions, joining at its end",
         {{1, 2}, {5}, {3, 4}, {5}, {5}, {}}, {0, 0, 0, 2, 2, 0}},
        {"a cycle entered at two blocks", {{1, 2}, {3}, {3}, {1}}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DominatorTree tree = Graph(c.successors).tree();
        for (std::uint32_t block = 0; block < c.successors.size(); ++block) {
            EXPECT_EQ(tree.immediateDominator(block), c.immediateDominators[block])
                << "block " << block;
            EXPECT_EQ(tree.reachable(block), c.immediateDominators[block] != NONE);
        }
    }
}

// The walk enters a block before what it dominates and leaves it after.
TEST(DominatorTree, WalksEachSubtreeBetweenItsRootsEnterAndLeave) {
    // Nothing leads to block 5, so the walk must skip it.
    const DominatorTree tree = Graph({{1, 4}, {2, 3}, {}, {}, {}, {}}).tree();
    std::vector<int> steps;
    // Entering block b records b and leaving it records -1 - b, so that even block 0 has distinct
    // marks, 0 and -1.
    tree.walk([&](std::uint32_t block) { steps.push_back(static_cast<int>(block)); },
              [&](std::uint32_t block) { steps.push_back(-1 - static_cast<int>(block)); });
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, -3, 3, -4, -2, 4, -5, -1}));
}

} // namespace
