// Immediate dominators by Lengauer and Tarjan's algorithm in its simple
// form (path compression without balancing): about linear in the edges
// whatever the shape. The iterative scheme that walks up the tree from each
// predecessor would walk a long chain of conditions once per clause that
// joins at its end.
#include "shared/vornir-cfg/dominator-tree.h"

#include <algorithm>
#include <utility>

namespace {

// The state of the algorithm, by preorder number of a depth-first walk.
class LengauerTarjan {
public:
    explicit LengauerTarjan(const FlowGraph& graph) : graph(graph) {
        numberBlocks();
        gatherPredecessors();
    }

    // By block: its immediate dominator, NONE where the entry does not reach.
    std::vector<std::uint32_t> immediateDominators() {
        const auto count = static_cast<std::uint32_t>(vertex.size());
        semi.resize(count);
        label.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            semi[i] = label[i] = i;
        }
        ancestor.assign(count, NONE);
        dominator.assign(count, 0);
        bucketHead.assign(count, NONE);
        bucketNext.assign(count, NONE);
        for (std::uint32_t w = count; w-- > 1;) {
            for (std::uint32_t at = firstPredecessor[w]; at < firstPredecessor[w + 1]; ++at) {
                semi[w] = std::min(semi[w], semi[eval(predecessors[at])]);
            }
            bucketNext[w] = bucketHead[semi[w]];
            bucketHead[semi[w]] = w;
            ancestor[w] = parent[w];
            for (std::uint32_t v = bucketHead[parent[w]]; v != NONE; v = bucketNext[v]) {
                const std::uint32_t u = eval(v);
                dominator[v] = semi[u] < semi[v] ? u : parent[w];
            }
            bucketHead[parent[w]] = NONE;
        }
        for (std::uint32_t w = 1; w < count; ++w) {
            if (dominator[w] != semi[w]) {
                dominator[w] = dominator[dominator[w]];
            }
        }
        std::vector<std::uint32_t> idom(graph.size(), DominatorTree::NONE);
        for (std::uint32_t w = 0; w < count; ++w) {
            idom[vertex[w]] = vertex[dominator[w]];
        }
        return idom;
    }

private:
    static constexpr std::uint32_t NONE = DominatorTree::NONE;

    // Preorder numbers from the entry, each block's parent in the walk.
    void numberBlocks() {
        preorder.assign(graph.size(), NONE);
        // (block, next successor to visit)
        std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{0, 0}};
        preorder[0] = 0;
        vertex.push_back(0);
        parent.push_back(0);
        while (!stack.empty()) {
            auto& [block, next] = stack.back();
            const std::span<const FlowEdge> out = graph.successors(block);
            if (next == out.size()) {
                stack.pop_back();
                continue;
            }
            const std::uint32_t to = out[next++].block;
            if (preorder[to] == NONE) {
                preorder[to] = static_cast<std::uint32_t>(vertex.size());
                vertex.push_back(to);
                parent.push_back(preorder[block]);
                stack.push_back({to, 0});
            }
        }
    }

    // The reached blocks' reached predecessors, by preorder number, in rows.
    void gatherPredecessors() {
        firstPredecessor.reserve(vertex.size() + 1);
        for (const std::uint32_t block : vertex) {
            firstPredecessor.push_back(static_cast<std::uint32_t>(predecessors.size()));
            for (const FlowEdge& edge : graph.predecessors(block)) {
                if (preorder[edge.block] != NONE) {
                    predecessors.push_back(preorder[edge.block]);
                }
            }
        }
        firstPredecessor.push_back(static_cast<std::uint32_t>(predecessors.size()));
    }

    // The vertex of least semidominator on the path up from v in the forest
    // linked so far, compressing the path; no recursion, as paths may be as
    // long as the function.
    std::uint32_t eval(std::uint32_t v) {
        if (ancestor[v] == NONE) {
            return v;
        }
        path.clear();
        for (std::uint32_t x = v; ancestor[ancestor[x]] != NONE; x = ancestor[x]) {
            path.push_back(x);
        }
        for (std::size_t k = path.size(); k-- > 0;) {
            const std::uint32_t y = path[k];
            const std::uint32_t a = ancestor[y];
            if (semi[label[a]] < semi[label[y]]) {
                label[y] = label[a];
            }
            ancestor[y] = ancestor[a];
        }
        return label[v];
    }

    const FlowGraph& graph;
    // By block: its preorder number; by number: the block, its parent's.
    std::vector<std::uint32_t> preorder;
    std::vector<std::uint32_t> vertex;
    std::vector<std::uint32_t> parent;
    std::vector<std::uint32_t> firstPredecessor;
    std::vector<std::uint32_t> predecessors;
    std::vector<std::uint32_t> semi;
    std::vector<std::uint32_t> label;
    std::vector<std::uint32_t> ancestor;
    std::vector<std::uint32_t> dominator;
    // The vertices waiting by semidominator, as lists through bucketNext.
    std::vector<std::uint32_t> bucketHead;
    std::vector<std::uint32_t> bucketNext;
    std::vector<std::uint32_t> path;
};

} // namespace

DominatorTree::DominatorTree(const FlowGraph& graph) {
    if (graph.size() > 0) {
        idom = LengauerTarjan(graph).immediateDominators();
    }
    gatherChildren();
    numberWalk();
}

void DominatorTree::gatherChildren() {
    childStart.assign(idom.size() + 1, 0);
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
            children[next[idom[block]]++] = block;
        }
    }
}

void DominatorTree::numberWalk() {
    enter.assign(idom.size(), NONE);
    leave.assign(idom.size(), NONE);
    std::uint32_t clock = 0;
    walk([&](std::uint32_t block) { enter[block] = clock++; },
         [&](std::uint32_t block) { leave[block] = clock++; });
}
