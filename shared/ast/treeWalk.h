#pragma once

// Depth-first walks of the syntax tree on an explicit stack. A chain of n
// left-associative operators is a tree n levels deep, and sources hold chains
// of a million operands: a walk that recursed once per level would overflow
// any thread's stack on them.

#include "shared/ast/node.h"

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

// Where a walk stands: the node, its depth below the node the walk started
// at (which is at depth 0), and its position among the children that its
// parent's visit chose to walk.
struct TreeStep {
    Node* node;
    std::size_t depth;
    std::size_t index;
};

// Walks the tree under root depth first, in order, calling
//
//   std::span<Node* const> enter(const TreeStep& step)
//       on the way down: returns the children to walk next (all, some or
//       none of the node's children);
//   void leave(const TreeStep& step, std::span<Node* const> walked)
//       once those children, handed back as walked, have all been walked:
//       leaving is a post-order visit.
//
// The children enter returns must stay as they are until the node is left;
// leave may change the node it leaves.
template <typename Visitor>
void walkTree(Node* root, Visitor& visitor) {
    struct Frame {
        TreeStep step;
        std::span<Node* const> children;
        std::size_t next;
    };
    std::vector<Frame> frames;
    const TreeStep start{root, 0, 0};
    frames.push_back({start, visitor.enter(start), 0});
    while (!frames.empty()) {
        Frame& top = frames.back();
        if (top.next == top.children.size()) {
            const Frame done = top;
            frames.pop_back();
            visitor.leave(done.step, done.children);
            continue;
        }
        const TreeStep child{top.children[top.next], top.step.depth + 1, top.next};
        ++top.next;
        frames.push_back({child, visitor.enter(child), 0});
    }
}

// Computes a result for every node bottom-up and returns the root's. The
// children childrenOf(node) returns are folded first, left to right; then
// combine(node, results) gets their results, in the same order, as a
// std::span<const Result>, and gives the node's own.
template <typename Result, typename ChildrenOf, typename Combine>
Result foldTree(Node* root, ChildrenOf childrenOf, Combine combine) {
    // The results of walked children wait here for their parent, the
    // rightmost on top.
    struct Folder {
        ChildrenOf& childrenOf;
        Combine& combine;
        std::vector<Result> results;

        std::span<Node* const> enter(const TreeStep& step) { return childrenOf(step.node); }

        void leave(const TreeStep& step, std::span<Node* const> walked) {
            const auto first = results.end() - static_cast<std::ptrdiff_t>(walked.size());
            Result result = combine(step.node, std::span<const Result>(first, walked.size()));
            results.erase(first, results.end());
            results.push_back(std::move(result));
        }
    };
    Folder folder{childrenOf, combine, {}};
    walkTree(root, folder);
    return std::move(folder.results.back());
}
