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
    explicit LengauerTarjan(const FlowGraph& graph) : graph(graph) { numberBlocks(); }

    // By block: its immediate dominator, NONE where the entry does not reach.
    std::vector<std::uint32_t> immediateDominators() {
        const auto count = static_cast<std::uint32_t>(vertices.size());
        for (std::uint32_t w = count; w-- > 1;) {
            Vertex& vertex = vertices[w];
            for (const FlowEdge& edge : graph.predecessors(vertex.block)) {
                if (preorder[edge.block] != NONE) {
                    vertex.semi = std::min(vertex.semi, vertices[eval(preorder[edge.block])].semi);
                }
            }
            vertex.bucketNext = vertices[vertex.semi].bucketHead;
            vertices[vertex.semi].bucketHead = w;
            vertex.ancestor = vertex.parent;
            Vertex& parent = vertices[vertex.parent];
            for (std::uint32_t v = parent.bucketHead; v != NONE; v = vertices[v].bucketNext) {
                const std::uint32_t u = eval(v);
                vertices[v].dominator = vertices[u].semi < vertices[v].semi ? u : vertex.parent;
            }
            parent.bucketHead = NONE;
        }
        for (Vertex& vertex : vertices) {
            if (vertex.dominator != vertex.semi) {
                vertex.dominator = vertices[vertex.dominator].dominator;
            }
        }
        std::vector<std::uint32_t> idom(graph.size(), DominatorTree::NONE);
        for (const Vertex& vertex : vertices) {
            idom[vertex.block] = vertices[vertex.dominator].block;
        }
        return idom;
    }

private:
    static constexpr std::uint32_t NONE = DominatorTree::NONE;

    // What the algorithm knows of one vertex, by preorder number: its block,
    // its parent in the walk, its semidominator, the forest linked so far
    // (ancestor, and the label of least semidominator on the way up), and
    // the vertices waiting by semidominator, as lists through bucketNext.
    struct Vertex {
        std::uint32_t block;
        std::uint32_t parent;
        std::uint32_t semi;
        std::uint32_t label;
        std::uint32_t ancestor = NONE;
        std::uint32_t dominator = 0;
        std::uint32_t bucketHead = NONE;
        std::uint32_t bucketNext = NONE;
    };

    // Preorder numbers from the entry, each block's parent in the walk.
    void numberBlocks() {
        preorder.assign(graph.size(), NONE);
        // (block, next successor to visit)
        std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{0, 0}};
        preorder[0] = 0;
        vertices.push_back({0, 0, 0, 0});
        while (!stack.empty()) {
            auto& [block, next] = stack.back();
            const std::span<const FlowEdge> out = graph.successors(block);
            if (next == out.size()) {
                stack.pop_back();
                continue;
            }
            const std::uint32_t to = out[next++].block;
            if (preorder[to] == NONE) {
                const auto number = static_cast<std::uint32_t>(vertices.size());
                preorder[to] = number;
                vertices.push_back({to, preorder[block], number, number});
                stack.push_back({to, 0});
            }
        }
    }

    // The vertex of least semidominator on the path up from v in the forest
    // linked so far, compressing the path; no recursion, as paths may be as
    // long as the function.
    std::uint32_t eval(std::uint32_t v) {
        if (vertices[v].ancestor == NONE) {
            return v;
        }
        path.clear();
        for (std::uint32_t x = v; vertices[vertices[x].ancestor].ancestor != NONE;
             x = vertices[x].ancestor) {
            path.push_back(x);
        }
        for (std::size_t k = path.size(); k-- > 0;) {
            Vertex& y = vertices[path[k]];
            const Vertex& a = vertices[y.ancestor];
            if (vertices[a.label].semi < vertices[y.label].semi) {
                y.label = a.label;
            }
            y.ancestor = a.ancestor;
        }
        return vertices[v].label;
    }

    const FlowGraph& graph;
    // By block: its preorder number, NONE where the entry does not reach.
    std::vector<std::uint32_t> preorder;
    std::vector<Vertex> vertices;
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
    steps.resize(idom.size());
    std::uint32_t clock = 0;
    walk([&](std::uint32_t block) { steps[block].first = clock++; },
         [&](std::uint32_t block) { steps[block].second = clock++; });
}
