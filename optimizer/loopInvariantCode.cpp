// Loop-invariant code motion: a computation inside a loop whose operands do
// not change in it moves to the loop's preheader and runs once.
//
// Loops are the natural loops of back edges (a jump or fall-through to a
// block that dominates its source). Only what is safe to run once, earlier,
// and even when the loop runs zero times moves: arithmetic, comparisons,
// logic and non-string conversions that cannot trap (no element reads, no
// division but by a literal other than 0 and -1), nothing that makes a
// string (strings compare by identity: a hoisted join would give every
// iteration the same string), and only into a compiler temporary `_t<n>`
// that the function writes once, so no read anywhere sees another value.
//
// Where it pays: only what runs on every iteration moves. Its block must
// dominate every back edge's source, and no jump to a block of the loop may
// come before it in its block; what runs on a path the loop may skip stays,
// so a rarely used value does not hold a register through the whole loop.
#include "optimizer/operands.h"
#include "optimizer/passes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Optimizer {
namespace {

constexpr std::size_t NONE = SIZE_MAX;

bool isJump(IRForm form) { return form == IRForm::Jump || form == IRForm::ConditionalJump; }

bool fallsThrough(const Block& block) {
    return std::none_of(block.instructions.begin(), block.instructions.end(),
                        [](const Instruction& instruction) {
                            const IRForm form = instruction.code.form;
                            return form == IRForm::Jump || form == IRForm::Return ||
                                   form == IRForm::ReturnValue;
                        });
}

// The control-flow graph by block index, with immediate dominators.
class FlowGraph {
public:
    explicit FlowGraph(const Function& function) {
        const std::size_t count = function.blocks.size();
        indexOf.assign(blockNumberBound(function), NONE);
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

    std::size_t index(int number) const {
        const auto n = static_cast<std::size_t>(number);
        return n < indexOf.size() ? indexOf[n] : NONE;
    }

    // By the dominator tree's walk: a dominates b if b's visit lies within a's.
    bool dominates(std::size_t a, std::size_t b) const {
        return reachable(a) && reachable(b) && enter[a] <= enter[b] && leave[b] <= leave[a];
    }

    bool reachable(std::size_t block) const { return enter[block] != NONE; }

    std::vector<std::vector<std::size_t>> successors;
    std::vector<std::vector<std::size_t>> predecessors;

private:
    void addEdges(const Function& function, std::size_t from) {
        const Block& block = function.blocks[from];
        for (const Instruction& instruction : block.instructions) {
            if (isJump(instruction.code.form)) {
                const std::size_t to = index(instruction.code.target);
                if (to != NONE) {
                    addEdge(from, to);
                }
            }
        }
        if (fallsThrough(block) && from + 1 < function.blocks.size()) {
            addEdge(from, from + 1);
        }
    }

    void addEdge(std::size_t from, std::size_t to) {
        successors[from].push_back(to);
        predecessors[to].push_back(from);
    }

    std::vector<std::size_t> reversePostorder() const {
        std::vector<std::size_t> order;
        std::vector<bool> seen(successors.size(), false);
        // (block, next successor to visit)
        std::vector<std::pair<std::size_t, std::size_t>> stack{{0, 0}};
        seen[0] = true;
        while (!stack.empty()) {
            auto& [block, next] = stack.back();
            if (next < successors[block].size()) {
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
    void computeDominators() {
        idom.assign(successors.size(), NONE);
        if (successors.empty()) {
            return;
        }
        const std::vector<std::size_t> order = reversePostorder();
        std::vector<std::size_t> position(successors.size(), NONE);
        for (std::size_t i = 0; i < order.size(); ++i) {
            position[order[i]] = i;
        }
        idom[0] = 0;
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t i = 1; i < order.size(); ++i) {
                const std::size_t block = order[i];
                std::size_t dominator = NONE;
                for (const std::size_t from : predecessors[block]) {
                    if (idom[from] == NONE) {
                        continue;
                    }
                    dominator = dominator == NONE ? from : intersect(from, dominator, position);
                }
                if (idom[block] != dominator) {
                    idom[block] = dominator;
                    changed = true;
                }
            }
        }
        numberDominatorTree();
    }

    void numberDominatorTree() {
        std::vector<std::vector<std::size_t>> children(successors.size());
        for (std::size_t block = 1; block < idom.size(); ++block) {
            if (idom[block] != NONE) {
                children[idom[block]].push_back(block);
            }
        }
        enter.assign(successors.size(), NONE);
        leave.assign(successors.size(), NONE);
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

    std::size_t intersect(std::size_t a, std::size_t b,
                          const std::vector<std::size_t>& position) const {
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

    std::vector<std::size_t> indexOf;
    std::vector<std::size_t> idom;
    // Each block's first and last step in a walk of the dominator tree; NONE
    // for a block the entry does not reach.
    std::vector<std::size_t> enter;
    std::vector<std::size_t> leave;
};

struct Loop {
    int header = 0;
    // By block number: the loop's blocks, and those of them that run on
    // every iteration (they dominate every back edge's source).
    std::vector<bool> body;
    std::vector<bool> everyIteration;
    std::size_t size = 0;
};

bool has(const std::vector<bool>& set, int number) {
    const auto n = static_cast<std::size_t>(number);
    return n < set.size() && set[n];
}

void include(std::vector<bool>& set, int number) {
    const auto n = static_cast<std::size_t>(number);
    if (n >= set.size()) {
        set.resize(n + 1, false);
    }
    set[n] = true;
}

Loop naturalLoop(const Function& function, const FlowGraph& graph, std::size_t header,
                 const std::vector<std::size_t>& latches) {
    Loop loop;
    loop.header = function.blocks[header].number;
    include(loop.body, loop.header);
    std::vector<std::size_t> pending;
    for (const std::size_t latch : latches) {
        if (!has(loop.body, function.blocks[latch].number)) {
            include(loop.body, function.blocks[latch].number);
            pending.push_back(latch);
        }
    }
    while (!pending.empty()) {
        const std::size_t block = pending.back();
        pending.pop_back();
        for (const std::size_t from : graph.predecessors[block]) {
            if (graph.reachable(from) && !has(loop.body, function.blocks[from].number)) {
                include(loop.body, function.blocks[from].number);
                pending.push_back(from);
            }
        }
    }
    for (std::size_t i = 0; i < function.blocks.size(); ++i) {
        const int number = function.blocks[i].number;
        if (!has(loop.body, number)) {
            continue;
        }
        ++loop.size;
        if (std::all_of(latches.begin(), latches.end(),
                        [&](std::size_t latch) { return graph.dominates(i, latch); })) {
            include(loop.everyIteration, number);
        }
    }
    return loop;
}

// Innermost first: an inner loop's body is a strict part of an outer one's.
std::vector<Loop> findLoops(const Function& function) {
    const FlowGraph graph(function);
    std::vector<Loop> loops;
    for (std::size_t header = 1; header < function.blocks.size(); ++header) {
        std::vector<std::size_t> latches;
        for (const std::size_t from : graph.predecessors[header]) {
            if (graph.reachable(from) && graph.dominates(header, from)) {
                latches.push_back(from);
            }
        }
        if (!latches.empty()) {
            loops.push_back(naturalLoop(function, graph, header, latches));
        }
    }
    std::stable_sort(loops.begin(), loops.end(),
                     [](const Loop& a, const Loop& b) { return a.size < b.size; });
    return loops;
}

bool isTemporary(const IROperand& operand) {
    const std::string_view name = operand.text;
    return name.size() > 2 && name.starts_with("_t") &&
           name.find_first_not_of("0123456789", 2) == std::string_view::npos;
}

bool isNumberLiteral(const IROperand& operand) {
    return operand.kind == IROperandKind::Integer || operand.kind == IROperandKind::Double;
}

// Whether running the instruction once, earlier, or when the loop would not
// have run it at all, gives what running it each time gives.
bool isMovableOperation(const StructuredInstruction& code) {
    if (hasEffect(code)) {
        return false;
    }
    switch (code.form) {
    case IRForm::BinaryOperation:
        // "+" joins strings unless an operand is a number.
        if (code.op == "+" && !isNumberLiteral(code.left) && !isNumberLiteral(code.right)) {
            return false;
        }
        return code.op != "/" || code.right.kind != IROperandKind::Integer ||
               code.right.text.find_first_not_of("+-1") != std::string::npos;
    case IRForm::UnaryOperation:
    case IRForm::IntegerToDouble:
        return true;
    case IRForm::Conversion:
        return code.conversionRow->code == Operators::ConversionCode::Copy;
    case IRForm::Copy:
        return code.left.kind != IROperandKind::String;
    default:
        return false;
    }
}

class LoopMotion {
public:
    explicit LoopMotion(Function& function) : function(function) {
        writes.assign(function.nameCount, 0);
        for (const Block& block : function.blocks) {
            for (const Instruction& instruction : block.instructions) {
                if (const IROperand* name = writtenName(instruction.code)) {
                    ++writes[numberOf(*name)];
                }
            }
            nextNumber = std::max(nextNumber, block.number + 1);
        }
    }

    bool run() {
        std::vector<Loop> loops = findLoops(function);
        bool changed = false;
        for (std::size_t i = 0; i < loops.size(); ++i) {
            const int preheader = hoist(loops[i]);
            if (preheader == 0) {
                continue;
            }
            changed = true;
            // The new block belongs to every loop around this one, and runs on
            // each of their iterations where the header does.
            for (std::size_t outer = i + 1; outer < loops.size(); ++outer) {
                if (has(loops[outer].body, loops[i].header)) {
                    include(loops[outer].body, preheader);
                    if (has(loops[outer].everyIteration, loops[i].header)) {
                        include(loops[outer].everyIteration, preheader);
                    }
                }
            }
        }
        return changed;
    }

private:
    struct Place {
        std::size_t block;
        std::size_t index;
    };

    // Moves the loop's invariants to its preheader; the preheader's number,
    // or 0 if nothing moved.
    int hoist(const Loop& loop) {
        const std::vector<Place> invariants = findInvariants(loop);
        if (invariants.empty()) {
            return 0;
        }
        std::vector<Instruction> moved;
        for (const Place& place : invariants) {
            Instruction& instruction = function.blocks[place.block].instructions[place.index];
            moved.push_back({instruction.code, false, false});
            instruction.removed = true;
        }
        for (Block& block : function.blocks) {
            if (has(loop.body, block.number)) {
                removeMarked(block);
            }
        }
        return placeInPreheader(loop, std::move(moved));
    }

    // The movable instructions in the order they may run: each after those
    // that compute its operands.
    std::vector<Place> findInvariants(const Loop& loop) {
        std::vector<std::size_t> loopWrites(function.nameCount, 0);
        for (const Block& block : function.blocks) {
            if (!has(loop.body, block.number)) {
                continue;
            }
            for (const Instruction& instruction : block.instructions) {
                if (const IROperand* name = writtenName(instruction.code)) {
                    ++loopWrites[numberOf(*name)];
                }
            }
        }
        std::vector<Place> invariants;
        std::vector<bool> hoisted(function.nameCount, false);
        for (bool found = true; found;) {
            found = false;
            for (std::size_t b = 0; b < function.blocks.size(); ++b) {
                const Block& block = function.blocks[b];
                if (!has(loop.everyIteration, block.number)) {
                    continue;
                }
                for (std::size_t i = 0; i < block.instructions.size(); ++i) {
                    const StructuredInstruction& code = block.instructions[i].code;
                    if (isJump(code.form) && has(loop.body, code.target)) {
                        break;
                    }
                    const IROperand* name = writtenName(code);
                    if (!name || hoisted[numberOf(*name)] || !isMovable(code, *name) ||
                        !operandsInvariant(code, loopWrites, hoisted)) {
                        continue;
                    }
                    hoisted[numberOf(*name)] = true;
                    invariants.push_back({b, i});
                    found = true;
                }
            }
        }
        return invariants;
    }

    bool isMovable(const StructuredInstruction& code, const IROperand& name) const {
        return isTemporary(name) && writes[numberOf(name)] == 1 && isMovableOperation(code);
    }

    static bool operandsInvariant(const StructuredInstruction& code,
                                  const std::vector<std::size_t>& loopWrites,
                                  const std::vector<bool>& hoisted) {
        bool invariant = true;
        forEachNameRead(code, [&](NameNumber name) {
            invariant = invariant && (loopWrites[name] == 0 || hoisted[name]);
        });
        return invariant;
    }

    // The preheader: the one block outside the loop that leads to the header
    // if it leads nowhere else on the way, or a new block just before the
    // header that the outside jumps go through instead.
    // Each loop that moves something costs a walk of the function's blocks.
    int placeInPreheader(const Loop& loop, std::vector<Instruction> moved) {
        std::size_t header = 0;
        while (function.blocks[header].number != loop.header) {
            ++header;
        }
        std::vector<std::size_t> outside;
        for (std::size_t from = 0; from < function.blocks.size(); ++from) {
            if (!has(loop.body, function.blocks[from].number) && leadsTo(from, header)) {
                outside.push_back(from);
            }
        }
        if (outside.size() == 1) {
            if (const int number = appendToPredecessor(outside[0], header, moved)) {
                return number;
            }
        }
        return insertPreheader(loop, header, outside, std::move(moved));
    }

    bool leadsTo(std::size_t from, std::size_t header) const {
        const Block& block = function.blocks[from];
        const int target = function.blocks[header].number;
        return (from + 1 == header && fallsThrough(block)) ||
               std::any_of(block.instructions.begin(), block.instructions.end(),
                           [&](const Instruction& instruction) {
                               return isJump(instruction.code.form) &&
                                      instruction.code.target == target;
                           });
    }

    // Puts the instructions at the end of `from` (before its final goto) if
    // the header is only reached there; its number, or 0.
    int appendToPredecessor(std::size_t from, std::size_t header,
                            std::vector<Instruction>& moved) {
        Block& block = function.blocks[from];
        const int target = function.blocks[header].number;
        auto& instructions = block.instructions;
        const bool endsInGoto = !instructions.empty() &&
                                instructions.back().code.form == IRForm::Jump &&
                                instructions.back().code.target == target;
        if (!endsInGoto && !(from + 1 == header && fallsThrough(block))) {
            return 0;
        }
        const auto end = endsInGoto ? instructions.end() - 1 : instructions.end();
        if (std::any_of(instructions.begin(), end, [&](const Instruction& instruction) {
                return isJump(instruction.code.form) && instruction.code.target == target;
            })) {
            return 0;
        }
        instructions.insert(end, std::make_move_iterator(moved.begin()),
                            std::make_move_iterator(moved.end()));
        return block.number;
    }

    int insertPreheader(const Loop& loop, std::size_t header,
                        const std::vector<std::size_t>& outside, std::vector<Instruction> moved) {
        const int target = function.blocks[header].number;
        const int number = nextNumber++;
        for (const std::size_t from : outside) {
            for (Instruction& instruction : function.blocks[from].instructions) {
                if (isJump(instruction.code.form) && instruction.code.target == target) {
                    instruction.code.target = number;
                }
            }
        }
        // A block of the loop that fell into the header now jumps there.
        Block& before = function.blocks[header - 1];
        if (has(loop.body, before.number) && fallsThrough(before)) {
            StructuredInstruction jump;
            jump.form = IRForm::Jump;
            jump.target = target;
            before.instructions.push_back({std::move(jump), false, false});
        }
        function.blocks.insert(function.blocks.begin() + static_cast<std::ptrdiff_t>(header),
                               Block{number, std::move(moved)});
        return number;
    }

    Function& function;
    // By name number: how many instructions of the function write it.
    std::vector<std::size_t> writes;
    int nextNumber = 1;
};

// Fall-through only goes forward, so every cycle has a jump to its own
// block or an earlier one: without one there is no loop, and no need for
// the graph.
bool jumpsBack(const Function& function) {
    std::vector<std::size_t> indexOf(blockNumberBound(function), NONE);
    for (std::size_t i = 0; i < function.blocks.size(); ++i) {
        indexOf[static_cast<std::size_t>(function.blocks[i].number)] = i;
        for (const Instruction& instruction : function.blocks[i].instructions) {
            const auto target = static_cast<std::size_t>(instruction.code.target);
            if (isJump(instruction.code.form) && target < indexOf.size() &&
                indexOf[target] != NONE) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool hoistLoopInvariants(Function& function) {
    if (function.blocks.size() < 2 || !jumpsBack(function)) {
        return false;
    }
    return LoopMotion(function).run();
}

} // namespace Optimizer
