// The flow graph, natural loops and preheaders the loop passes share.
#include "optimizer/loops.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Optimizer {

// Both forms carry a block number in `code.target`, which the graph and the preheader code read
// only after this test.
bool isJump(IRForm form) { return form == IRForm::Jump || form == IRForm::ConditionalJump; }

// The whole block is searched, not just its last instruction, so a goto in the middle also counts.
// A conditional jump does not stop the flow, and an empty block falls through.
bool fallsThrough(const Block& block) {
    return std::none_of(block.instructions.begin(), block.instructions.end(),
                        [](const Instruction& instruction) {
                            const IRForm form = instruction.code.form;
                            return form == IRForm::Jump || form == IRForm::Return ||
                                   form == IRForm::ReturnValue;
                        });
}

FlowGraph::FlowGraph(const Function& function) {
    const std::size_t count = function.blocks.size();
    // The table is filled for every block before any edge is added, because addEdges turns jump
    // targets into indices through it. With blocks numbered 1, 4, 2 in that order, `indexOf[4]` is
    // 1 and `indexOf[3]` stays NO_BLOCK. The bound must exceed every block number, since the
    // writes below are unchecked.
    indexOf.assign(blockNumberBound(function), NO_BLOCK);
    for (std::size_t i = 0; i < count; ++i) {
        indexOf[static_cast<std::size_t>(function.blocks[i].number)] = i;
    }
    successors.resize(count);
    predecessors.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        addEdges(function, i);
    }
    computeDominators();
}

std::size_t FlowGraph::index(int number) const {
    // A negative number becomes a huge unsigned one here, so the single range test rejects it too.
    const auto n = static_cast<std::size_t>(number);
    return n < indexOf.size() ? indexOf[n] : NO_BLOCK;
}

// By the dominator tree's walk: a dominates b if b's visit lies within a's.
bool FlowGraph::dominates(std::size_t a, std::size_t b) const {
    // The comparisons include equality, so a reachable block dominates itself; that is how
    // findLoops sees a block that jumps to itself as a loop. Unreachable blocks are ruled out
    // first, as their steps are NO_BLOCK and mean nothing.
    return reachable(a) && reachable(b) && enter[a] <= enter[b] && leave[b] <= leave[a];
}

void FlowGraph::addEdges(const Function& function, std::size_t from) {
    const Block& block = function.blocks[from];
    for (const Instruction& instruction : block.instructions) {
        if (isJump(instruction.code.form)) {
            const std::size_t to = index(instruction.code.target);
            // A target that no block has gets no edge.
            if (to != NO_BLOCK) {
                addEdge(from, to);
            }
        }
    }
    // The last block has no next one to fall into. A block that jumps conditionally to the next
    // block and also falls into it gets two edges, side by side in the predecessor list.
    if (fallsThrough(block) && from + 1 < function.blocks.size()) {
        addEdge(from, from + 1);
    }
}

void FlowGraph::addEdge(std::size_t from, std::size_t to) {
    successors[from].push_back(to);
    predecessors[to].push_back(from);
}

// A depth-first walk with its own stack, so a long function cannot exhaust the call stack. Needs
// at least one block, and leaves out blocks the entry does not reach. For edges 0-1, 0-2, 1-3 and
// 2-3 the blocks finish as 3, 1, 2, 0, so the result is 0, 2, 1, 3.
std::vector<std::size_t> FlowGraph::reversePostorder() const {
    std::vector<std::size_t> order;
    std::vector<bool> seen(successors.size(), false);
    // (block, next successor to visit)
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, 0}};
    seen[0] = true;
    while (!stack.empty()) {
        auto& [block, next] = stack.back();
        if (next < successors[block].size()) {
            // `next` is advanced before the push, which may move the stack's storage and leave
            // `block` and `next` dangling; neither is used after it.
            const std::size_t to = successors[block][next++];
            if (!seen[to]) {
                seen[to] = true;
                stack.push_back({to, 0});
            }
            continue;
        }
        order.push_back(block);
        stack.pop_back();
    }
    std::reverse(order.begin(), order.end());
    return order;
}

// The iterative scheme over the reverse postorder (Cooper, Harvey and
// Kennedy): a few sweeps for the structured flow the lowering makes.
void FlowGraph::computeDominators() {
    idom.assign(successors.size(), NO_BLOCK);
    enter.assign(successors.size(), NO_BLOCK);
    leave.assign(successors.size(), NO_BLOCK);
    if (successors.empty()) {
        return;
    }
    const std::vector<std::size_t> order = reversePostorder();
    std::vector<std::size_t> position(successors.size(), NO_BLOCK);
    for (std::size_t i = 0; i < order.size(); ++i) {
        position[order[i]] = i;
    }
    // The entry is its own dominator, which gives intersect a place where both climbs end.
    idom[0] = 0;
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 1; i < order.size(); ++i) {
            const std::size_t block = order[i];
            std::size_t dominator = NO_BLOCK;
            for (const std::size_t from : predecessors[block]) {
                // Skips predecessors without a dominator yet: sources of back edges on the first
                // sweep, and unreachable blocks on every sweep. At least one is left, because the
                // walk found each block through a predecessor that stands earlier in the order.
                if (idom[from] == NO_BLOCK) {
                    continue;
                }
                dominator = dominator == NO_BLOCK ? from : intersect(from, dominator, position);
            }
            if (idom[block] != dominator) {
                idom[block] = dominator;
                changed = true;
            }
        }
    }
    numberDominatorTree();
}

void FlowGraph::numberDominatorTree() {
    std::vector<std::vector<std::size_t>> children(successors.size());
    // Starts at 1 because the entry's dominator is itself: as its own child it would be pushed
    // again and again.
    for (std::size_t block = 1; block < idom.size(); ++block) {
        if (idom[block] != NO_BLOCK) {
            children[idom[block]].push_back(block);
        }
    }
    // One clock counts both entering and leaving, so a subtree's steps lie inside its root's. If 0
    // has children 1, 2 and 3, they get 1-2, 3-4 and 5-6, and 0 gets 0-7: 0 dominates 3, but 1
    // does not, as 3 leaves at 6, after 2.
    std::size_t clock = 0;
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, 0}};
    enter[0] = clock++;
    while (!stack.empty()) {
        auto& [block, next] = stack.back();
        if (next < children[block].size()) {
            const std::size_t child = children[block][next++];
            enter[child] = clock++;
            stack.push_back({child, 0});
            continue;
        }
        leave[block] = clock++;
        stack.pop_back();
    }
}

std::size_t FlowGraph::intersect(std::size_t a, std::size_t b,
                                 const std::vector<std::size_t>& position) const {
    // Whichever block stands later in the reverse postorder climbs to its dominator, which always
    // stands earlier, until both meet at the nearest common one. In the order 0, 2, 1, 3, joining
    // 2 and 1 first moves 1 to 0, then 2 to 0.
    while (a != b) {
        while (position[a] > position[b]) {
            a = idom[a];
        }
        while (position[b] > position[a]) {
            b = idom[b];
        }
    }
    return a;
}

// The binary search relies on the set being sorted, so additions go through include or are
// followed by a sort.
bool has(const BlockSet& set, int number) {
    return std::binary_search(set.begin(), set.end(), number);
}

void include(BlockSet& set, int number) {
    const auto at = std::lower_bound(set.begin(), set.end(), number);
    if (at == set.end() || *at != number) {
        set.insert(at, number);
    }
}

void BlockPositions::refresh(const Function& function) {
    indexOf.assign(blockNumberBound(function), NO_BLOCK);
    for (std::size_t i = 0; i < function.blocks.size(); ++i) {
        indexOf[static_cast<std::size_t>(function.blocks[i].number)] = i;
    }
}

std::vector<std::size_t> BlockPositions::of(const BlockSet& set) const {
    std::vector<std::size_t> indices;
    indices.reserve(set.size());
    for (const int number : set) {
        indices.push_back(of(number));
    }
    // The set is in order of number, which need not be the order of position: a preheader gets a
    // new, high number but stands in the middle of the function.
    std::sort(indices.begin(), indices.end());
    return indices;
}

namespace {

// The blocks of a natural loop, by index: one walk back from the latches
// over the blocks it reaches, each block marked with the loop's stamp.
class LoopFinder {
public:
    LoopFinder(const Function& function, const FlowGraph& graph)
        : function(function), graph(graph), mark(function.blocks.size(), 0) {}

    Loop naturalLoop(std::size_t header, const std::vector<std::size_t>& latches) {
        // A new stamp makes all marks of earlier loops stale at once, without clearing the table.
        // The first loop uses 1, so the initial zeros never match.
        ++stamp;
        Loop loop;
        loop.header = function.blocks[header].number;
        std::vector<std::size_t> members{header};
        // The header is marked but not put in `pending`, so the walk back stops there and does not
        // leave the loop through its entries. A header that is its own latch is skipped below,
        // leaving a body of one block.
        mark[header] = stamp;
        std::vector<std::size_t> pending;
        for (const std::size_t latch : latches) {
            if (mark[latch] != stamp) {
                mark[latch] = stamp;
                members.push_back(latch);
                pending.push_back(latch);
            }
        }
        while (!pending.empty()) {
            const std::size_t block = pending.back();
            pending.pop_back();
            for (const std::size_t from : graph.predecessors[block]) {
                if (graph.reachable(from) && mark[from] != stamp) {
                    mark[from] = stamp;
                    members.push_back(from);
                    pending.push_back(from);
                }
            }
        }
        for (const std::size_t i : members) {
            loop.body.push_back(function.blocks[i].number);
            // With header 1 branching to 2 and 3, which meet in latch 4, only 1 and 4 dominate the
            // latch, so `everyIteration` is 1, 4 while `body` is 1, 2, 3, 4.
            if (std::all_of(latches.begin(), latches.end(),
                            [&](std::size_t latch) { return graph.dominates(i, latch); })) {
                loop.everyIteration.push_back(function.blocks[i].number);
            }
        }
        std::sort(loop.body.begin(), loop.body.end());
        std::sort(loop.everyIteration.begin(), loop.everyIteration.end());
        // The graph has an edge for every jump, one after a goto too, in
        // the order of their blocks: a block with two is listed twice.
        const std::vector<std::size_t>& ways = graph.predecessors[header];
        for (std::size_t i = 0; i < ways.size(); ++i) {
            if (mark[ways[i]] != stamp && (i == 0 || ways[i - 1] != ways[i])) {
                loop.entries.push_back(function.blocks[ways[i]].number);
            }
        }
        return loop;
    }

private:
    const Function& function;
    const FlowGraph& graph;
    std::vector<std::size_t> mark;
    std::size_t stamp = 0;
};

// Each loop's parent: the first loop after it, innermost first, that holds
// its header. Natural loops of different headers are disjoint or nested.
void findParents(std::vector<Loop>& loops) {
    // Header numbers paired with loop indices, sorted, so that each body block can be looked up
    // without scanning all loops.
    std::vector<std::pair<int, std::size_t>> headers;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        headers.emplace_back(loops[i].header, i);
    }
    std::sort(headers.begin(), headers.end());
    for (std::size_t outer = 0; outer < loops.size(); ++outer) {
        for (const int number : loops[outer].body) {
            const auto at = std::lower_bound(headers.begin(), headers.end(),
                                             std::pair<int, std::size_t>(number, 0));
            if (at == headers.end() || at->first != number) {
                continue;
            }
            Loop& inner = loops[at->second];
            // Loops come smallest first, so the first one to claim a header is the innermost
            // around it, and larger ones leave it alone. A loop also finds its own header in its
            // body, hence the first test.
            if (at->second != outer && inner.parent == NO_LOOP) {
                inner.parent = outer;
            }
        }
    }
}

// Puts the instructions at the end of `from` (before its final goto) if
// the header is only reached there; its number, or 0.
int appendToPredecessor(Function& function, std::size_t from, std::size_t header,
                        std::vector<Instruction>& moved) {
    Block& block = function.blocks[from];
    const int target = function.blocks[header].number;
    auto& instructions = block.instructions;
    const bool endsInGoto = !instructions.empty() &&
                            instructions.back().code.form == IRForm::Jump &&
                            instructions.back().code.target == target;
    // The block must reach the header by its final goto or by falling into it; otherwise its end
    // is not on the way there.
    if (!endsInGoto && !(from + 1 == header && fallsThrough(block))) {
        return 0;
    }
    const auto end = endsInGoto ? instructions.end() - 1 : instructions.end();
    // An earlier conditional jump to the header would skip code put at the end. `moved` is still
    // untouched on this return, so the caller can hand it to insertPreheader.
    if (std::any_of(instructions.begin(), end, [&](const Instruction& instruction) {
            return isJump(instruction.code.form) && instruction.code.target == target;
        })) {
        return 0;
    }
    instructions.insert(end, std::make_move_iterator(moved.begin()),
                        std::make_move_iterator(moved.end()));
    return block.number;
}

int insertPreheader(Function& function, const Loop& loop, std::size_t header,
                    const std::vector<std::size_t>& outside, std::vector<Instruction> moved,
                    int& nextNumber) {
    const int target = function.blocks[header].number;
    const int number = nextNumber++;
    // Only jumps from outside are redirected; those of the loop's own blocks still go to the
    // header, or the moved code would run on every iteration.
    for (const std::size_t from : outside) {
        for (Instruction& instruction : function.blocks[from].instructions) {
            if (isJump(instruction.code.form) && instruction.code.target == target) {
                instruction.code.target = number;
            }
        }
    }
    // A block of the loop that fell into the header now jumps there.
    Block& before = function.blocks[header - 1];
    // An outside block that fell into the header needs no change: it now falls into the new block,
    // which in turn falls into the header.
    if (has(loop.body, before.number) && fallsThrough(before)) {
        StructuredInstruction jump;
        jump.form = IRForm::Jump;
        jump.target = target;
        before.instructions.push_back({std::move(jump), false, false});
    }
    // This comes last because it shifts the header and all later blocks by one and invalidates
    // `before` and the indices in `outside`.
    function.blocks.insert(function.blocks.begin() + static_cast<std::ptrdiff_t>(header),
                           Block{number, std::move(moved)});
    return number;
}

} // namespace

std::vector<Loop> findLoops(const Function& function) {
    const FlowGraph graph(function);
    LoopFinder finder(function, graph);
    std::vector<Loop> loops;
    // Block 0 is not tried as a header, so there is always a block before the one insertPreheader
    // is given.
    for (std::size_t header = 1; header < function.blocks.size(); ++header) {
        std::vector<std::size_t> latches;
        for (const std::size_t from : graph.predecessors[header]) {
            // An edge from a block the header dominates is a back edge. All those into one header
            // make a single loop.
            if (graph.reachable(from) && graph.dominates(header, from)) {
                latches.push_back(from);
            }
        }
        if (!latches.empty()) {
            loops.push_back(finder.naturalLoop(header, latches));
        }
    }
    // A nested loop has fewer blocks than the one around it, so sorting by size puts inner loops
    // first. This must precede findParents, which stores indices into the sorted list.
    std::stable_sort(loops.begin(), loops.end(), [](const Loop& a, const Loop& b) {
        return a.body.size() < b.body.size();
    });
    findParents(loops);
    return loops;
}

// Fall-through only goes forward, so every cycle has a jump to its own
// block or an earlier one, and no graph is needed to rule loops out.
bool jumpsBack(const Function& function) {
    std::vector<std::size_t> indexOf(blockNumberBound(function), NO_BLOCK);
    for (std::size_t i = 0; i < function.blocks.size(); ++i) {
        // Entered before the block's instructions are looked at, so a jump to its own block
        // counts. Later blocks are still NO_BLOCK at this point, which is how forward jumps are
        // told apart.
        indexOf[static_cast<std::size_t>(function.blocks[i].number)] = i;
        for (const Instruction& instruction : function.blocks[i].instructions) {
            const auto target = static_cast<std::size_t>(instruction.code.target);
            if (isJump(instruction.code.form) && target < indexOf.size() &&
                indexOf[target] != NO_BLOCK) {
                return true;
            }
        }
    }
    return false;
}

int placeInPreheader(Function& function, BlockPositions& positions, const Loop& loop,
                     std::vector<Instruction> instructions, int& nextNumber) {
    const std::size_t header = positions.of(loop.header);
    std::vector<std::size_t> outside;
    for (const int number : loop.entries) {
        outside.push_back(positions.of(number));
    }
    if (outside.size() == 1) {
        if (const int number = appendToPredecessor(function, outside[0], header, instructions)) {
            // No block was inserted, so the positions still hold.
            return number;
        }
    }
    const int number =
        insertPreheader(function, loop, header, outside, std::move(instructions), nextNumber);
    positions.refresh(function);
    return number;
}

void includeInEnclosingLoops(std::vector<Loop>& loops, std::size_t inner, int preheader) {
    const int header = loops[inner].header;
    // Keeping the outer bodies up to date matters when their own preheaders are placed, since
    // insertPreheader looks up the block before the header in `body`. If an existing block was
    // used as preheader and is already listed, include adds nothing.
    for (std::size_t outer = loops[inner].parent; outer != NO_LOOP; outer = loops[outer].parent) {
        include(loops[outer].body, preheader);
        if (has(loops[outer].everyIteration, header)) {
            include(loops[outer].everyIteration, preheader);
        }
    }
}

} // namespace Optimizer
