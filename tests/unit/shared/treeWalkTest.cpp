// The explicit-stack tree walk and the fold built on it: the order of the
// visits, the steps they report, children a visit leaves out, and trees
// deeper than a thread's stack, as long operator chains make them.
#include "shared/ast/node.h"
#include "shared/ast/treeWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records every visit as "enter|leave kind depth index", and how many
// children were walked when a node is left. A node of kind "Skip" has its
// first child left out of the walk.
struct Recorder {
    std::vector<std::string> visits;

    std::span<Node* const> enter(const TreeStep& step) {
        record("enter", step);
        std::span<Node* const> children = step.node->getChildren();
        return step.node->getKind() == "Skip" ? children.subspan(1) : children;
    }

    void leave(const TreeStep& step, std::span<Node* const> walked) {
        record("leave", step);
        visits.back() += " after " + std::to_string(walked.size());
    }

    void record(const std::string& what, const TreeStep& step) {
        visits.push_back(what + " " + step.node->getKind() + " " + std::to_string(step.depth) +
                         " " + std::to_string(step.index));
    }
};

std::vector<std::string> walk(Node& root) {
    Recorder recorder;
    walkTree(&root, recorder);
    return recorder.visits;
}

TEST(TreeWalk, EntersInPreOrderAndLeavesInPostOrder) {
    Node root("P", new Node("A", new Node("C", 1), new Node("D", 1), 1), new Node("B", 1), 1);
    EXPECT_EQ(walk(root), std::vector<std::string>({
                              "enter P 0 0",
                              "enter A 1 0",
                              "enter C 2 0",
                              "leave C 2 0 after 0",
                              "enter D 2 1",
                              "leave D 2 1 after 0",
                              "leave A 1 0 after 2",
                              "enter B 1 1",
                              "leave B 1 1 after 0",
                              "leave P 0 0 after 2",
                          }));
}

TEST(TreeWalk, WalksOnlyTheChildrenEnterReturns) {
    Node root("Skip", new Node("Left", new Node("Hidden", 1), 1), new Node("Right", 1),
              new Node("Skip", new Node("Last", 1), 1), 1);
    EXPECT_EQ(walk(root), std::vector<std::string>({
                              "enter Skip 0 0",
                              "enter Right 1 0",
                              "leave Right 1 0 after 0",
                              "enter Skip 1 1",
                              "leave Skip 1 1 after 0",
                              "leave Skip 0 0 after 2",
                          }));
}

// 1 + 1 + ... + 1 with `operators` operators, as the parser builds it: each
// operator is the left operand of the next.
std::unique_ptr<Node> leftChain(int operators) {
    Node* chain = new Node("IntLiteral", 1, 1);
    for (int i = 0; i < operators; ++i) {
        chain = (new Node("BinaryOp", std::string("+"), chain, 1))
                    ->addChild(new Node("IntLiteral", 1, 1));
    }
    return std::unique_ptr<Node>(chain);
}

// A recursive walk needs a stack frame per level; at this depth that
// overflows the 8 MiB of the main thread.
constexpr int DEEP_CHAIN = 300000;

TEST(TreeWalk, WalksAChainDeeperThanTheStack) {
    struct Depth {
        std::size_t deepest = 0;
        std::span<Node* const> enter(const TreeStep& step) {
            deepest = std::max(deepest, step.depth);
            return step.node->getChildren();
        }
        void leave(const TreeStep&, std::span<Node* const>) {}
    } depth;
    std::unique_ptr<Node> chain = leftChain(DEEP_CHAIN);
    walkTree(chain.get(), depth);
    EXPECT_EQ(depth.deepest, static_cast<std::size_t>(DEEP_CHAIN));
}

// Folds a tree of "+" nodes and literals into its sum; "Skip" nodes leave
// their first child out.
long sum(Node* root) {
    const auto summed = [](const Node* node) {
        std::span<Node* const> children = node->getChildren();
        return node->getKind() == "Skip" ? children.subspan(1) : children;
    };
    return foldTree<long>(root, summed, [](Node* node, std::span<const long> parts) {
        long total = node->getIntValue();
        for (long part : parts) {
            total += part;
        }
        return total;
    });
}

TEST(TreeFold, CombinesTheResultsOfTheWalkedChildren) {
    Node tree("Skip", 0, 1);
    tree.addChild(new Node("L", 100, 1))
        ->addChild(new Node("+", new Node("L", 2, 1), new Node("L", 3, 1), 1))
        ->addChild(new Node("L", 4, 1));
    EXPECT_EQ(sum(&tree), 9);
    EXPECT_EQ(sum(tree.getChildren()[1]), 5);
}

TEST(TreeFold, FoldsAChainDeeperThanTheStack) {
    std::unique_ptr<Node> chain = leftChain(DEEP_CHAIN);
    EXPECT_EQ(sum(chain.get()), DEEP_CHAIN + 1);
}

} // namespace
