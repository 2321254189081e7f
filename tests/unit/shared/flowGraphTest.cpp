// The flow graph of small functions, and its dominator tree.
#include "functionText.h"
#include "shared/vornir-cfg/dominator-tree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Edges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Turns edges into plain pairs, which can be compared with the expected lists and printed when
// they differ.
Edges edgesOf(std::span<const FlowEdge> edges) {
    Edges found;
    for (const FlowEdge& edge : edges) {
        found.emplace_back(edge.block, edge.at);
    }
    return found;
}

// Jumps name blocks by their number, but edges use the position in the list. In a function with
// the blocks 1, 4 and 7, a jump to B7 leads to index 2, and one to B5 gives no edge.
struct GraphCase {
    const char* what;
    std::vector<BlockText> blocks;
    // By block index: (successor, index of the instruction leaving by it).
    std::vector<Edges> successors;
    // How many instructions of each block can run, counting the one that ends it: for "if c goto
    // B3", "x = 1", "goto B2", "y = 2" it is 3.
    std::vector<std::uint32_t> runningLengths;
};

// An edge for falling through has the block's instruction count as its position, one past the last
// instruction. The first block of the diamond has one instruction, so its edges are {2, 0} for the
// jump and {1, 1} for the fall-through. Jumps come before the fall-through in the list.
TEST(FlowGraph, TakesEachBlocksExitsAsEdges) {
    const std::vector<GraphCase> cases = {
        {"a diamond",
         {{1, {"if c goto B3"}}, {2, {"x = 1", "goto B4"}}, {3, {"x = 2"}}, {4, {"return x"}}},
         {{{2, 0}, {1, 1}}, {{3, 1}}, {{3, 1}}, {}},
         {1, 2, 1, 1}},
        {"a jump in the middle of a block, and what follows its goto never runs",
         {{1, {"if c goto B3", "x = 1", "goto B2", "y = 2"}}, {2, {"return"}}, {3, {"return"}}},
         {{{2, 0}, {1, 2}}, {}, {}},
         {3, 1, 1}},
        {"a jump to the next block and the fall-through are one edge, left by the jump",
         {{1, {"if c goto B2", "x = 1"}}, {2, {"return x"}}},
         {{{1, 0}}, {}},
         {2, 1}},
        {"a loop: the jump back and the way out",
         {{1, {"i = 0"}}, {2, {"_t0 = i < 3", "if _t0 goto B4"}}, {3, {"return"}},
          {4, {"i = i + 1", "goto B2"}}},
         {{{1, 1}}, {{3, 1}, {2, 2}}, {}, {{1, 1}}},
         {1, 2, 1, 2}},
        {"numbers with gaps, and a jump to a number no block has",
         {{1, {"if c goto B7", "if c goto B5"}}, {4, {"x = 1"}}, {7, {"return x"}}},
         {{{2, 0}, {1, 2}}, {{2, 1}}, {}},
         {2, 1, 1}},
        {"a call of exit ends its block",
         {{1, {"arg 1", "call exit, 1", "x = 1"}}, {2, {"return x"}}},
         {{}, {}},
         {2, 1}},
        {"an empty block falls through, the last leads nowhere",
         {{1, {}}, {2, {}}},
         {{{1, 0}}, {}},
         {0, 0}},
    };
    for (const GraphCase& c : cases) {
        SCOPED_TRACE(c.what);
        const IRFunction function = functionOf(c.blocks);
        const std::vector<BlockSpan> blocks = blockSpans(function);
        const FlowGraph graph(blocks, function.spellings());
        // Stops on a wrong size, because the loop below uses the graph's block indices on the
        // expected lists.
        ASSERT_EQ(graph.size(), c.successors.size());
        for (std::uint32_t block = 0; block < graph.size(); ++block) {
            EXPECT_EQ(edgesOf(graph.successors(block)), c.successors[block]) << "block " << block;
            EXPECT_EQ(graph.runningLength(block), c.runningLengths[block]) << "block " << block;
            // The expected predecessors are worked out by turning the successor lists around, in
            // ascending order of the block the edge comes from. For the last block of the diamond,
            // index 3, this gives {1, 1} and {2, 1}.
            Edges into;
            for (std::uint32_t from = 0; from < graph.size(); ++from) {
                for (const auto& [to, at] : c.successors[from]) {
                    if (to == block) {
                        into.emplace_back(from, at);
                    }
                }
            }
            EXPECT_EQ(edgesOf(graph.predecessors(block)), into) << "block " << block;
        }
    }
}

// By default the call of exit ends the block after two instructions, with no edge out. With RunsOn
// all three count, and the block falls through at position 3.
TEST(FlowGraph, ACallOfExitRunsOnWhereTheCallerAsks) {
    const IRFunction function =
        functionOf({{1, {"arg 1", "call exit, 1", "x = 1"}}, {2, {"return x"}}});
    const std::vector<BlockSpan> blocks = blockSpans(function);
    const FlowGraph graph(blocks, function.spellings(), ExitCall::RunsOn);
    EXPECT_EQ(edgesOf(graph.successors(0)), (Edges{{1, 3}}));
    EXPECT_EQ(graph.runningLength(0), 3u);
    // Another callee, or exit with a result, ends nothing either way.
    const IRFunction calls = functionOf({{1, {"call quit, 0", "y = call exit, 0"}}, {2, {}}});
    const std::vector<BlockSpan> callBlocks = blockSpans(calls);
    EXPECT_EQ(edgesOf(FlowGraph(callBlocks, calls.spellings()).successors(0)), (Edges{{1, 2}}));
}

TEST(FlowGraph, FindsBlocksByNumberTheFirstOfThoseThatShareOne) {
    const IRFunction function =
        functionOf({{1, {"if c goto B2"}}, {2, {"x = 1"}}, {3, {"return x"}}});
    std::vector<BlockSpan> blocks = blockSpans(function);
    // Renumbered after the text was read, so that the blocks at 1 and 2 both carry number 2 and no
    // block has number 3 any more.
    blocks[2].number = 2;
    const FlowGraph graph(blocks, function.spellings());
    EXPECT_EQ(graph.index(2), 1u);
    EXPECT_EQ(graph.index(3), FlowGraph::NO_BLOCK);
    // The fall-through goes to the next block by place.
    EXPECT_EQ(edgesOf(graph.successors(1)), (Edges{{2, 1}}));
}

// A block comes after those that lead to it when there is no loop: index 3 jumps to index 1, so it
// stands before it in the order despite its higher index.
TEST(FlowGraph, OrdersTheReachedBlocksInReversePostorder) {
    const IRFunction function = functionOf({{1, {"if c goto B4"}},
                                            {2, {"goto B5"}},
                                            {3, {"goto B5"}},
                                            {4, {"if c goto B2"}},
                                            {5, {"return"}}});
    const std::vector<BlockSpan> blocks = blockSpans(function);
    const FlowGraph graph(blocks, function.spellings());
    // B3 is reached by no path.
    EXPECT_EQ(graph.reversePostorder(), (std::vector<std::uint32_t>{0, 3, 1, 4}));
    EXPECT_TRUE(FlowGraph({}, function.spellings()).reversePostorder().empty());
}

// A function whose blocks lead exactly to the given successors, by index:
// a conditional jump to each, then a return.
IRFunction graphFunction(const std::vector<std::vector<std::uint32_t>>& successors) {
    // Index n becomes block n + 1, so {1, 2} for the first block gives "if c goto B2", "if c goto
    // B3", "return".
    std::vector<BlockText> texts;
    for (std::size_t block = 0; block < successors.size(); ++block) {
        // The reference holds only until the next emplace_back, which may move the vector's
        // elements, so it is taken anew for each block.
        BlockText& text = texts.emplace_back(BlockText{static_cast<int>(block + 1), {}});
        for (const std::uint32_t to : successors[block]) {
            text.instructions.push_back("if c goto B" + std::to_string(to + 1));
        }
        // Without the return the block would fall through and gain an edge that the caller did not
        // ask for.
        text.instructions.push_back("return");
    }
    return functionOf(texts);
}

// The entry is given as its own immediate dominator, and a block that no path reaches has NONE.
// Where paths meet, the result is the nearest block they all pass: in the if and else, block 3 can
// be reached through 1 or 2, so its dominator is 0.
TEST(DominatorTree, FindsEachBlocksImmediateDominator) {
    constexpr std::uint32_t NONE = DominatorTree::NONE;
    struct Case {
        const char* what;
        std::vector<std::vector<std::uint32_t>> successors;
        std::vector<std::uint32_t> immediateDominators;
    };
    // Edges out of unreached blocks must not count. In the fifth case block 3 leads to block 2 but
    // is itself never reached, so block 2 keeps the entry as its dominator.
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
        const IRFunction function = graphFunction(c.successors);
        const std::vector<BlockSpan> blocks = blockSpans(function);
        const FlowGraph graph(blocks, function.spellings());
        const DominatorTree tree(graph);
        for (std::uint32_t block = 0; block < graph.size(); ++block) {
            EXPECT_EQ(tree.immediateDominator(block), c.immediateDominators[block])
                << "block " << block;
            EXPECT_EQ(tree.reachable(block), c.immediateDominators[block] != NONE);
        }
    }
}

// A reached block dominates itself. Block 5 is not reached, so it neither dominates nor is
// dominated, not even by itself, and its edge into block 4 does not change who dominates that
// block.
TEST(DominatorTree, TellsWhetherOneBlockDominatesAnother) {
    // 0 -> 1 -> {2, 3} -> 4, and 5 that nothing reaches, leading to 4.
    const IRFunction function = graphFunction({{1}, {2, 3}, {4}, {4}, {}, {4}});
    const std::vector<BlockSpan> blocks = blockSpans(function);
    const FlowGraph graph(blocks, function.spellings());
    const DominatorTree tree(graph);
    // Rows are the dominating block and columns the dominated one. Column 4 is true for 0, 1 and 4
    // but not for 2 or 3, since either of those can be bypassed through the other.
    const std::vector<std::vector<bool>> expected = {
        {true, true, true, true, true, false},    {false, true, true, true, true, false},
        {false, false, true, false, false, false}, {false, false, false, true, false, false},
        {false, false, false, false, true, false}, {false, false, false, false, false, false},
    };
    for (std::uint32_t a = 0; a < graph.size(); ++a) {
        for (std::uint32_t b = 0; b < graph.size(); ++b) {
            EXPECT_EQ(tree.dominates(a, b), expected[a][b]) << a << " over " << b;
        }
    }
}

// The walk enters a block before what it dominates and leaves it after.
TEST(DominatorTree, WalksEachSubtreeBetweenItsRootsEnterAndLeave) {
    // Blocks 1 and 4 hang under 0, and 2 and 3 under 1. Nothing leads to block 5, so the walk must
    // not visit it.
    const IRFunction function = graphFunction({{1, 4}, {2, 3}, {}, {}, {}, {}});
    const std::vector<BlockSpan> blocks = blockSpans(function);
    const FlowGraph graph(blocks, function.spellings());
    std::vector<int> steps;
    // Entering a block records its index and leaving it records -1 minus the index, so that block
    // 0 can be told apart in both steps: 0 and -1. Block 2 gives 2 and then -3.
    DominatorTree(graph).walk(
        [&](std::uint32_t block) { steps.push_back(static_cast<int>(block)); },
        [&](std::uint32_t block) { steps.push_back(-1 - static_cast<int>(block)); });
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, -3, 3, -4, -2, 4, -5, -1}));
}

} // namespace
