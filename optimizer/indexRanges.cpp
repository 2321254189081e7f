// The range analysis behind the removed bounds checks (see indexRanges.h).
// Only names that can flow into an index are tracked, and a function too
// large for the tables keeps all its checks.
#include "optimizer/indexRanges.h"

#include "optimizer/modelRefs.h"

#include <algorithm>
#include <optional>
#include <span>
#include <unordered_map>

namespace Optimizer {
namespace {

// No bound: the value may be anything up to the largest integer.
constexpr std::int64_t UNBOUNDED = INT64_MAX;
// Bounds past this are dropped, so that adding or multiplying two bounds
// cannot overflow.
constexpr std::int64_t LARGEST_BOUND = std::int64_t{1} << 31;
// Tracked names times blocks beyond which the analysis is not run.
constexpr std::size_t LARGEST_TABLE = std::size_t{1} << 22;

// What is certain of one value: 0 <= value when nonNegative, value < below.
struct Fact {
    bool nonNegative = false;
    std::int64_t below = UNBOUNDED;
    bool operator==(const Fact&) const = default;
};

Fact bounded(bool nonNegative, std::int64_t below) {
    return {nonNegative, below > LARGEST_BOUND ? UNBOUNDED : below};
}

Fact literalFact(std::int64_t value) {
    return value >= 0 && value < LARGEST_BOUND ? Fact{true, value + 1} : Fact{};
}

// Whether a comparison x op y holds, written with x on the left.
IROperation swapped(IROperation op) {
    switch (op) {
    case IROperation::Less: return IROperation::Greater;
    case IROperation::Greater: return IROperation::Less;
    case IROperation::LessEqual: return IROperation::GreaterEqual;
    case IROperation::GreaterEqual: return IROperation::LessEqual;
    default: return op;
    }
}

IROperation negated(IROperation op) {
    switch (op) {
    case IROperation::Less: return IROperation::GreaterEqual;
    case IROperation::GreaterEqual: return IROperation::Less;
    case IROperation::Greater: return IROperation::LessEqual;
    case IROperation::LessEqual: return IROperation::Greater;
    case IROperation::Equal: return IROperation::NotEqual;
    default: return IROperation::Equal;
    }
}

bool isComparison(IROperation op) {
    return op == IROperation::Less || op == IROperation::Greater ||
           op == IROperation::LessEqual || op == IROperation::GreaterEqual ||
           op == IROperation::Equal || op == IROperation::NotEqual;
}

bool isBinary(const IRInstruction& instruction) {
    return binaryRow(instruction.operation) != nullptr;
}

// A name r stepped by a literal s right after a counter k is stepped, as
// strength reduction leaves it: r - s * k stays put as both move, so r is
// bounded by k's bound when that difference is.
struct Stride {
    std::size_t r = 0;
    std::size_t k = 0;
    std::int64_t by = 0;
};

// What is certain of r - by * k for one stride, in exact arithmetic up to a
// multiple of 2^64: lo <= difference < hi, when known. Wrapping does not
// break it, and where k's and the difference's bounds make by * k + the
// difference small, that is r's value itself.
struct Difference {
    bool known = false;
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    bool operator==(const Difference&) const = default;
};

// Differences past this either way are dropped, so that no step of one can
// overflow.
constexpr std::int64_t LARGEST_DIFFERENCE = std::int64_t{1} << 40;

Difference difference(std::int64_t lo, std::int64_t hi) {
    const bool fits = lo >= -LARGEST_DIFFERENCE && hi <= LARGEST_DIFFERENCE;
    return fits ? Difference{true, lo, hi} : Difference{};
}

Difference shifted(const Difference& d, std::int64_t lo, std::int64_t hi) {
    return d.known ? difference(d.lo + lo, d.hi + hi - 1) : Difference{};
}

// The facts of the tracked names and the differences of the strides.
struct State {
    std::vector<Fact> facts;
    std::vector<Difference> differences;
};

using Instructions = std::span<const IRInstruction>;

class IndexRanges {
public:
    IndexRanges(IRFunction& function, const std::vector<int>& arrayLengths)
        : function(function), blocks(function.getBlocks()), lengths(arrayLengths) {}

    void run() {
        for (const IRBasicBlock& block : blocks) {
            blockIndex.emplace(block.getNumber(), blockIndex.size());
        }
        trackNames();
        if (tracked.empty() || tracked.size() * blocks.size() > LARGEST_TABLE) {
            return;
        }
        entry.assign(blocks.size(), std::nullopt);
        findStrides();
        entry[0] = State{std::vector<Fact>(tracked.size()),
                         std::vector<Difference>(strides.size())};
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t b = 0; b < blocks.size(); ++b) {
                changed = walk(b, false) || changed;
            }
        }
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            walk(b, true);
        }
    }

private:
    static Instructions instructionsOf(const IRBasicBlock& block) {
        return block.getInstructions();
    }

    // Names that are indexes, and those their writes or comparisons read,
    // until nothing more is added.
    void trackNames() {
        std::vector<char> wanted(lengths.size(), 0);
        const auto want = [&](const IRRef& operand) {
            if (operand.kind == IRRefKind::Name && !wanted[operand.number]) {
                wanted[operand.number] = 1;
                return true;
            }
            return false;
        };
        const auto isWanted = [&](const IRRef& operand) {
            const auto name = nameOf(operand);
            return name && wanted[*name];
        };
        for (const IRBasicBlock& block : blocks) {
            for (const IRInstruction& instruction : instructionsOf(block)) {
                for (const IRRef* operand : {&instruction.result, &instruction.left, &instruction.right}) {
                    if (operand->kind == IRRefKind::Element) {
                        want(indexOf(*operand));
                    }
                }
            }
        }
        for (bool changed = true; changed;) {
            changed = false;
            for (const IRBasicBlock& block : blocks) {
                const Instructions instructions = instructionsOf(block);
                for (std::size_t at = 0; at < instructions.size(); ++at) {
                    const IRInstruction& instruction = instructions[at];
                    const bool writesWanted =
                        instruction.result.kind == IRRefKind::Name && isWanted(instruction.result);
                    const bool comparesWanted =
                        isComparison(instruction.operation) &&
                        (isWanted(instruction.left) || isWanted(instruction.right));
                    if (writesWanted || comparesWanted) {
                        changed = want(instruction.left) || changed;
                        changed = want(instruction.right) || changed;
                    }
                    if (writesWanted) {
                        if (const auto k = counterBefore(instructions, at)) {
                            changed = want(nameRef(*k)) || changed;
                        }
                    }
                }
            }
        }
        for (std::uint32_t name = 0; name < wanted.size(); ++name) {
            if (wanted[name] && lengths[name] == 0) {
                trackedId.emplace(name, tracked.size());
                tracked.push_back(name);
            }
        }
    }

    static IRRef nameRef(std::uint32_t name) {
        IRRef ref;
        ref.kind = IRRefKind::Name;
        ref.number = name;
        return ref;
    }

    // r = r + s with s a positive literal.
    static std::optional<std::int64_t> strideStep(const IRInstruction& instruction) {
        const IRRef& r = instruction.result;
        if (instruction.operation != IROperation::Add || r.kind != IRRefKind::Name ||
            !isNamed(instruction.left, r.number)) {
            return std::nullopt;
        }
        const auto by = integerValue(instruction.right);
        return by && *by > 0 && *by <= LARGEST_BOUND ? by : std::nullopt;
    }

    // How much the instruction at `at` steps the name it writes by: k = k + c,
    // k = k - c, or k = t right after t = k + c or t = k - c.
    static std::optional<std::int64_t> counterStep(Instructions instructions, std::size_t at) {
        const IRInstruction& write = instructions[at];
        const IRRef& k = write.result;
        if (k.kind != IRRefKind::Name) {
            return std::nullopt;
        }
        const IRInstruction* step = &write;
        if (write.operation == IROperation::Copy && write.left.kind == IRRefKind::Name &&
            at > 0 && write.left.number != k.number &&
            isNamed(instructions[at - 1].result, write.left.number)) {
            step = &instructions[at - 1];
        }
        if ((step->operation != IROperation::Add && step->operation != IROperation::Subtract) ||
            !isNamed(step->left, k.number)) {
            return std::nullopt;
        }
        const auto c = integerValue(step->right);
        if (!c || *c < -LARGEST_BOUND || *c > LARGEST_BOUND) {
            return std::nullopt;
        }
        return step->operation == IROperation::Add ? *c : -*c;
    }

    // The counter k whose step is right before the instruction at `at`, if
    // that is the step of a stride r = r + s.
    static std::optional<std::uint32_t> counterBefore(Instructions instructions, std::size_t at) {
        if (at == 0 || !strideStep(instructions[at]) || !counterStep(instructions, at - 1)) {
            return std::nullopt;
        }
        const IRRef& k = instructions[at - 1].result;
        return k.number == instructions[at].result.number ? std::nullopt
                                                          : std::optional(k.number);
    }

    void findStrides() {
        for (const IRBasicBlock& block : blocks) {
            const Instructions instructions = instructionsOf(block);
            for (std::size_t at = 0; at < instructions.size(); ++at) {
                const auto k = counterBefore(instructions, at);
                const auto r = idOf(instructions[at].result);
                const auto kId = k ? idOf(nameRef(*k)) : std::nullopt;
                if (!r || !kId) {
                    continue;
                }
                const Stride stride{*r, *kId, *strideStep(instructions[at])};
                const bool known = std::any_of(strides.begin(), strides.end(), [&](const Stride& s) {
                    return s.r == stride.r && s.k == stride.k && s.by == stride.by;
                });
                if (!known) {
                    strides.push_back(stride);
                }
            }
        }
    }

    std::optional<std::size_t> idOf(const IRRef& operand) const {
        if (operand.kind != IRRefKind::Name) {
            return std::nullopt;
        }
        const auto found = trackedId.find(operand.number);
        return found == trackedId.end() ? std::nullopt : std::optional(found->second);
    }

    Fact factOf(const IRRef& operand, const State& state) const {
        if (const auto value = integerValue(operand)) {
            return literalFact(*value);
        }
        const auto id = idOf(operand);
        return id ? factOf(*id, state) : Fact{};
    }

    // The name's own fact, narrowed by its strides: r = by * k + d with
    // 0 <= k < K and 0 <= lo <= d < hi is below by * (K - 1) + hi.
    Fact factOf(std::size_t id, const State& state) const {
        Fact fact = state.facts[id];
        for (std::size_t i = 0; i < strides.size(); ++i) {
            const Stride& stride = strides[i];
            const Difference& d = state.differences[i];
            const Fact& k = state.facts[stride.k];
            if (stride.r != id || !d.known || d.lo < 0 || !k.nonNegative || k.below == UNBOUNDED) {
                continue;
            }
            const Fact fromK = bounded(true, stride.by * (k.below - 1) + d.hi);
            fact = {true, std::min(fact.below, fromK.below)};
        }
        return fact;
    }

    // r - by * k from the facts of both alone.
    static Difference differenceOf(const Fact& r, const Fact& k, std::int64_t by) {
        if (!r.nonNegative || r.below == UNBOUNDED || !k.nonNegative || k.below == UNBOUNDED) {
            return {};
        }
        return difference(-by * (k.below - 1), r.below);
    }

    // The strides' differences after the instruction at `at`, which writes
    // the tracked name `id` the value `written`; the state is still that
    // before it.
    std::vector<Difference> steppedDifferences(Instructions instructions, std::size_t at,
                                               std::size_t id, const Fact& written,
                                               const State& state) const {
        std::vector<Difference> result = state.differences;
        for (std::size_t i = 0; i < strides.size(); ++i) {
            const Stride& stride = strides[i];
            if (stride.k == id) {
                // k moves by c: r - by * k moves by -by * c.
                const auto c = counterStep(instructions, at);
                result[i] = c ? shifted(result[i], -stride.by * *c, -stride.by * *c + 1)
                              : differenceOf(factOf(stride.r, state), written, stride.by);
            } else if (stride.r == id) {
                result[i] = addedTo(instructions[at], id, result[i], state);
                if (!result[i].known) {
                    result[i] = differenceOf(written, state.facts[stride.k], stride.by);
                }
            }
        }
        return result;
    }

    // The difference after r = r + x, x a literal or bounded non-negative,
    // or nothing known.
    Difference addedTo(const IRInstruction& instruction, std::size_t r, const Difference& d,
                       const State& state) const {
        if (instruction.operation != IROperation::Add || idOf(instruction.left) != r) {
            return {};
        }
        if (const auto x = integerValue(instruction.right)) {
            const bool fits = *x >= -LARGEST_BOUND && *x <= LARGEST_BOUND;
            return fits ? shifted(d, *x, *x + 1) : Difference{};
        }
        const Fact x = factOf(instruction.right, state);
        return x.nonNegative && x.below != UNBOUNDED ? shifted(d, 0, x.below) : Difference{};
    }

    Fact computed(const IRInstruction& instruction, const State& facts) const {
        const Fact left = factOf(instruction.left, facts);
        if (instruction.operation == IROperation::Copy) {
            return left;
        }
        if (!isBinary(instruction)) {
            return {};
        }
        const Fact right = factOf(instruction.right, facts);
        const bool bothBounded = left.nonNegative && right.nonNegative &&
                                 left.below != UNBOUNDED && right.below != UNBOUNDED;
        if (!bothBounded) {
            return {};
        }
        if (instruction.operation == IROperation::Add) {
            return bounded(true, left.below + right.below - 1);
        }
        if (instruction.operation == IROperation::Multiply) {
            return bounded(true, (left.below - 1) * (right.below - 1) + 1);
        }
        return {};
    }

    // What `x op y` holding tells of x.
    static void refine(Fact& x, IROperation op, const Fact& y) {
        if (op == IROperation::Less && y.below != UNBOUNDED) {
            x.below = std::min(x.below, y.below - 1);
        } else if (op == IROperation::LessEqual && y.below != UNBOUNDED) {
            x.below = std::min(x.below, y.below);
        } else if ((op == IROperation::Greater || op == IROperation::GreaterEqual ||
                    op == IROperation::Equal) &&
                   y.nonNegative) {
            x.nonNegative = true;
        }
        if (op == IROperation::Equal && y.below != UNBOUNDED) {
            x.below = std::min(x.below, y.below);
        }
    }

    // The comparison whose result the jump at `at` tests, right before it.
    static const IRInstruction* testedComparison(Instructions instructions, std::size_t at) {
        const IRInstruction& jump = instructions[at];
        if (at == 0 || jump.left.kind != IRRefKind::Name) {
            return nullptr;
        }
        const IRInstruction& comparison = instructions[at - 1];
        const std::uint32_t tested = jump.left.number;
        if (!isComparison(comparison.operation) || !isNamed(comparison.result, tested) ||
            nameOf(comparison.left) == tested || nameOf(comparison.right) == tested) {
            return nullptr;
        }
        return &comparison;
    }

    // The facts where the comparison came out `holds`.
    State branch(const IRInstruction& comparison, bool holds, State state) const {
        const IROperation op = holds ? comparison.operation : negated(comparison.operation);
        const Fact left = factOf(comparison.left, state);
        const Fact right = factOf(comparison.right, state);
        if (const auto id = idOf(comparison.left)) {
            refine(state.facts[*id], op, right);
        }
        if (const auto id = idOf(comparison.right)) {
            refine(state.facts[*id], swapped(op), left);
        }
        return state;
    }

    // Joins `facts` into the entry of block `target`. Every loop has an
    // edge back to an earlier block (or the same one): a bound that grows
    // over such an edge is dropped, so the analysis ends. True if the
    // entry changed.
    bool flowInto(std::optional<std::size_t> target, std::size_t from, const State& state) {
        if (!target) {
            return false;
        }
        std::optional<State>& into = entry[*target];
        if (!into) {
            into = state;
            return true;
        }
        const bool back = *target <= from;
        bool changed = false;
        for (std::size_t i = 0; i < state.facts.size(); ++i) {
            Fact& old = into->facts[i];
            const Fact& fact = state.facts[i];
            Fact joined{old.nonNegative && fact.nonNegative, std::max(old.below, fact.below)};
            if (back && fact.below > old.below) {
                joined.below = UNBOUNDED;
            }
            changed = changed || !(joined == old);
            old = joined;
        }
        for (std::size_t i = 0; i < state.differences.size(); ++i) {
            Difference& old = into->differences[i];
            const Difference& d = state.differences[i];
            Difference joined = old.known && d.known
                                    ? Difference{true, std::min(old.lo, d.lo), std::max(old.hi, d.hi)}
                                    : Difference{};
            // As with bounds: one that widens over a back edge is dropped.
            if (back && !(joined == old)) {
                joined = {};
            }
            changed = changed || !(joined == old);
            old = joined;
        }
        return changed;
    }

    std::optional<std::size_t> positionOf(int number) const {
        const auto found = blockIndex.find(number);
        return found == blockIndex.end() ? std::nullopt : std::optional(found->second);
    }

    bool inRange(const IRRef& operand, const State& facts) const {
        if (operand.kind != IRRefKind::Element) {
            return false;
        }
        const Fact index = factOf(indexOf(operand), facts);
        return index.nonNegative && index.below <= lengths[operand.number];
    }

    void mark(IRInstruction& instruction, const State& facts) const {
        for (IRRef* operand : {&instruction.result, &instruction.left, &instruction.right}) {
            operand->indexInRange = inRange(*operand, facts);
        }
    }

    // One block from its entry facts: with `marking`, the instructions'
    // element operands are marked; without, the successors' entries are
    // updated.
    bool walk(std::size_t b, bool marking) {
        if (!entry[b]) {
            return false;
        }
        State facts = *entry[b];
        bool changed = false;
        const Instructions instructions = instructionsOf(blocks[b]);
        for (std::size_t at = 0; at < instructions.size(); ++at) {
            const IRInstruction& instruction = instructions[at];
            if (marking) {
                mark(function.blocksToMark()[b].instructionsToMark()[at], facts);
            }
            switch (instruction.operation) {
            case IROperation::Jump:
                changed = flowInto(positionOf(instruction.target), b, facts) || changed;
                return !marking && changed;
            case IROperation::Return:
                return !marking && changed;
            case IROperation::ConditionalJump:
                if (const IRInstruction* comparison = testedComparison(instructions, at)) {
                    changed = flowInto(positionOf(instruction.target), b,
                                       branch(*comparison, true, facts)) ||
                              changed;
                    facts = branch(*comparison, false, std::move(facts));
                } else {
                    changed = flowInto(positionOf(instruction.target), b, facts) || changed;
                }
                break;
            default:
                if (const auto id = idOf(instruction.result)) {
                    const Fact written = computed(instruction, facts);
                    facts.differences = steppedDifferences(instructions, at, *id, written, facts);
                    facts.facts[*id] = written;
                }
                break;
            }
        }
        if (b + 1 < blocks.size()) {
            changed = flowInto(b + 1, b, facts) || changed;
        }
        return !marking && changed;
    }

    IRFunction& function;
    const std::vector<IRBasicBlock>& blocks;
    const std::vector<int>& lengths;
    std::unordered_map<int, std::size_t> blockIndex;
    std::vector<std::uint32_t> tracked;
    std::unordered_map<std::uint32_t, std::size_t> trackedId;
    std::vector<Stride> strides;
    std::vector<std::optional<State>> entry;
};

} // namespace

void markIndexesInRange(IRFunction& function, const std::vector<int>& arrayLengths) {
    IndexRanges(function, arrayLengths).run();
}

} // namespace Optimizer
