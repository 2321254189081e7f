// The range analysis behind the removed bounds checks (see indexRanges.h).
// Only names that can flow into an index are tracked, and a function too
// large for the tables keeps all its checks.
#include "codegen/indexRanges.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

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
std::string_view swapped(std::string_view op) {
    if (op == "<") return ">";
    if (op == ">") return "<";
    if (op == "<=") return ">=";
    if (op == ">=") return "<=";
    return op;
}

std::string_view negated(std::string_view op) {
    if (op == "<") return ">=";
    if (op == ">=") return "<";
    if (op == ">") return "<=";
    if (op == "<=") return ">";
    if (op == "==") return "!=";
    return "==";
}

bool isComparison(std::string_view op) {
    return op == "<" || op == ">" || op == "<=" || op == ">=" || op == "==" || op == "!=";
}

bool isNamed(const IROperand& operand, std::uint32_t slot) {
    return operand.kind == IROperandKind::Name && operand.slot == slot;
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

class IndexRanges {
public:
    IndexRanges(std::span<const FlowBlock> blocks, const std::vector<int>& arrayLengths)
        : blocks(blocks), lengths(arrayLengths) {}

    std::vector<std::uint8_t> run() {
        std::size_t count = 0;
        for (const FlowBlock& block : blocks) {
            blockIndex.emplace(block.number, blockIndex.size());
            count += block.instructions.size();
        }
        std::vector<std::uint8_t> result(count, 0);
        trackNames();
        if (tracked.empty() || tracked.size() * blocks.size() > LARGEST_TABLE) {
            return result;
        }
        entry.assign(blocks.size(), std::nullopt);
        findStrides();
        entry[0] = State{std::vector<Fact>(tracked.size()),
                         std::vector<Difference>(strides.size())};
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t b = 0; b < blocks.size(); ++b) {
                changed = walk(b, nullptr) || changed;
            }
        }
        std::size_t at = 0;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            walk(b, result.data() + at);
            at += blocks[b].instructions.size();
        }
        return result;
    }

private:
    // Names that are indexes, and those their writes or comparisons read,
    // until nothing more is added.
    void trackNames() {
        std::vector<char> wanted(lengths.size(), 0);
        const auto want = [&](const IROperand& operand) {
            if (operand.kind == IROperandKind::Name && operand.slot && !wanted[*operand.slot]) {
                wanted[*operand.slot] = 1;
                return true;
            }
            return false;
        };
        for (const FlowBlock& block : blocks) {
            for (const StructuredInstruction& instruction : block.instructions) {
                for (const IROperand* operand :
                     {&instruction.destination, &instruction.left, &instruction.right}) {
                    if (operand->kind == IROperandKind::Element) {
                        want(operand->indexOperand());
                    }
                }
            }
        }
        for (bool changed = true; changed;) {
            changed = false;
            for (const FlowBlock& block : blocks) {
                for (const StructuredInstruction& instruction : block.instructions) {
                    const IROperand& written = instruction.destination;
                    const bool writesWanted = written.kind == IROperandKind::Name &&
                                              written.slot && wanted[*written.slot];
                    const bool comparesWanted =
                        instruction.form == IRForm::BinaryOperation &&
                        isComparison(instruction.op) &&
                        ((instruction.left.slot && wanted[*instruction.left.slot]) ||
                         (instruction.right.slot && wanted[*instruction.right.slot]));
                    if (writesWanted || comparesWanted) {
                        changed = want(instruction.left) || changed;
                        changed = want(instruction.right) || changed;
                    }
                    if (writesWanted) {
                        if (const std::uint32_t* k = counterBefore(block, instruction)) {
                            changed = want(nameOf(*k)) || changed;
                        }
                    }
                }
            }
        }
        for (std::uint32_t slot = 0; slot < wanted.size(); ++slot) {
            if (wanted[slot] && lengths[slot] == 0) {
                trackedId.emplace(slot, tracked.size());
                tracked.push_back(slot);
            }
        }
    }

    static IROperand nameOf(std::uint32_t slot) {
        IROperand name;
        name.kind = IROperandKind::Name;
        name.slot = slot;
        return name;
    }

    // r = r + s with s a positive literal.
    static std::optional<std::int64_t> strideStep(const StructuredInstruction& instruction) {
        const IROperand& r = instruction.destination;
        if (instruction.form != IRForm::BinaryOperation || instruction.op != "+" ||
            r.kind != IROperandKind::Name || !r.slot || !isNamed(instruction.left, *r.slot)) {
            return std::nullopt;
        }
        const auto by = integerLiteralValue(instruction.right);
        return by && *by > 0 && *by <= LARGEST_BOUND ? by : std::nullopt;
    }

    // How much the instruction at `at` steps the name it writes by: k = k + c,
    // k = k - c, or k = t right after t = k + c or t = k - c.
    static std::optional<std::int64_t> counterStep(const FlowBlock& block, std::size_t at) {
        const StructuredInstruction& write = block.instructions[at];
        const IROperand& k = write.destination;
        if (k.kind != IROperandKind::Name || !k.slot) {
            return std::nullopt;
        }
        const StructuredInstruction* step = &write;
        if (write.form == IRForm::Copy && write.left.kind == IROperandKind::Name && at > 0 &&
            write.left.slot != k.slot && isNamed(block.instructions[at - 1].destination,
                                                 write.left.slot.value_or(UINT32_MAX))) {
            step = &block.instructions[at - 1];
        }
        if (step->form != IRForm::BinaryOperation || (step->op != "+" && step->op != "-") ||
            !isNamed(step->left, *k.slot)) {
            return std::nullopt;
        }
        const auto c = integerLiteralValue(step->right);
        if (!c || *c < -LARGEST_BOUND || *c > LARGEST_BOUND) {
            return std::nullopt;
        }
        return step->op == "+" ? *c : -*c;
    }

    // The counter k whose step is right before `instruction`, if that is
    // the step of a stride r = r + s.
    static const std::uint32_t* counterBefore(const FlowBlock& block,
                                              const StructuredInstruction& instruction) {
        const std::size_t at = static_cast<std::size_t>(&instruction - block.instructions.data());
        if (at == 0 || !strideStep(instruction) || !counterStep(block, at - 1)) {
            return nullptr;
        }
        const IROperand& k = block.instructions[at - 1].destination;
        return k.slot == instruction.destination.slot ? nullptr : &*k.slot;
    }

    void findStrides() {
        for (const FlowBlock& block : blocks) {
            for (const StructuredInstruction& instruction : block.instructions) {
                const std::uint32_t* k = counterBefore(block, instruction);
                const auto r = idOf(instruction.destination);
                const auto kId = k ? idOf(nameOf(*k)) : std::nullopt;
                if (!r || !kId) {
                    continue;
                }
                const Stride stride{*r, *kId, *strideStep(instruction)};
                const bool known = std::any_of(strides.begin(), strides.end(), [&](const Stride& s) {
                    return s.r == stride.r && s.k == stride.k && s.by == stride.by;
                });
                if (!known) {
                    strides.push_back(stride);
                }
            }
        }
    }

    std::optional<std::size_t> idOf(const IROperand& operand) const {
        if (operand.kind != IROperandKind::Name || !operand.slot) {
            return std::nullopt;
        }
        const auto found = trackedId.find(*operand.slot);
        return found == trackedId.end() ? std::nullopt : std::optional(found->second);
    }

    Fact factOf(const IROperand& operand, const State& state) const {
        if (const auto value = integerLiteralValue(operand)) {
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
    std::vector<Difference> steppedDifferences(const FlowBlock& block, std::size_t at,
                                               std::size_t id, const Fact& written,
                                               const State& state) const {
        const StructuredInstruction& instruction = block.instructions[at];
        std::vector<Difference> result = state.differences;
        for (std::size_t i = 0; i < strides.size(); ++i) {
            const Stride& stride = strides[i];
            if (stride.k == id) {
                // k moves by c: r - by * k moves by -by * c.
                const auto c = counterStep(block, at);
                result[i] = c ? shifted(result[i], -stride.by * *c, -stride.by * *c + 1)
                              : differenceOf(factOf(stride.r, state), written, stride.by);
            } else if (stride.r == id) {
                result[i] = addedTo(instruction, id, result[i], state);
                if (!result[i].known) {
                    result[i] = differenceOf(written, state.facts[stride.k], stride.by);
                }
            }
        }
        return result;
    }

    // The difference after r = r + x, x a literal or bounded non-negative,
    // or nothing known.
    Difference addedTo(const StructuredInstruction& instruction, std::size_t r,
                       const Difference& d, const State& state) const {
        if (instruction.form != IRForm::BinaryOperation || instruction.op != "+" ||
            idOf(instruction.left) != r) {
            return {};
        }
        if (const auto x = integerLiteralValue(instruction.right)) {
            const bool fits = *x >= -LARGEST_BOUND && *x <= LARGEST_BOUND;
            return fits ? shifted(d, *x, *x + 1) : Difference{};
        }
        const Fact x = factOf(instruction.right, state);
        return x.nonNegative && x.below != UNBOUNDED ? shifted(d, 0, x.below) : Difference{};
    }

    Fact computed(const StructuredInstruction& instruction, const State& facts) const {
        const Fact left = factOf(instruction.left, facts);
        if (instruction.form == IRForm::Copy) {
            return left;
        }
        if (instruction.form != IRForm::BinaryOperation) {
            return {};
        }
        const Fact right = factOf(instruction.right, facts);
        const bool bothBounded = left.nonNegative && right.nonNegative &&
                                 left.below != UNBOUNDED && right.below != UNBOUNDED;
        if (!bothBounded) {
            return {};
        }
        if (instruction.op == "+") {
            return bounded(true, left.below + right.below - 1);
        }
        if (instruction.op == "*") {
            return bounded(true, (left.below - 1) * (right.below - 1) + 1);
        }
        return {};
    }

    // What `x op y` holding tells of x.
    static void refine(Fact& x, std::string_view op, const Fact& y) {
        if (op == "<" && y.below != UNBOUNDED) {
            x.below = std::min(x.below, y.below - 1);
        } else if (op == "<=" && y.below != UNBOUNDED) {
            x.below = std::min(x.below, y.below);
        } else if ((op == ">" || op == ">=" || op == "==") && y.nonNegative) {
            x.nonNegative = true;
        }
        if (op == "==" && y.below != UNBOUNDED) {
            x.below = std::min(x.below, y.below);
        }
    }

    // The comparison whose result the jump at `at` tests, right before it.
    const StructuredInstruction* testedComparison(const FlowBlock& block, std::size_t at) const {
        const StructuredInstruction& jump = block.instructions[at];
        if (at == 0 || jump.left.kind != IROperandKind::Name || !jump.left.slot) {
            return nullptr;
        }
        const StructuredInstruction& comparison = block.instructions[at - 1];
        if (comparison.form != IRForm::BinaryOperation || !isComparison(comparison.op) ||
            comparison.destination.kind != IROperandKind::Name ||
            comparison.destination.slot != jump.left.slot ||
            comparison.left.slot == jump.left.slot || comparison.right.slot == jump.left.slot) {
            return nullptr;
        }
        return &comparison;
    }

    // The facts where the comparison came out `holds`.
    State branch(const StructuredInstruction& comparison, bool holds, State state) const {
        const std::string_view op = holds ? std::string_view(comparison.op) : negated(comparison.op);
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

    std::optional<std::size_t> indexOf(int number) const {
        const auto found = blockIndex.find(number);
        return found == blockIndex.end() ? std::nullopt : std::optional(found->second);
    }

    bool inRange(const IROperand& operand, const State& facts) const {
        if (operand.kind != IROperandKind::Element || !operand.slot) {
            return false;
        }
        const Fact index = factOf(operand.indexOperand(), facts);
        return index.nonNegative && index.below <= lengths[*operand.slot];
    }

    // One block from its entry facts: with `flags`, the instructions' flags
    // are written; without, the successors' entries are updated.
    bool walk(std::size_t b, std::uint8_t* flags) {
        if (!entry[b]) {
            return false;
        }
        State facts = *entry[b];
        bool changed = false;
        const FlowBlock& block = blocks[b];
        for (std::size_t at = 0; at < block.instructions.size(); ++at) {
            const StructuredInstruction& instruction = block.instructions[at];
            if (flags) {
                flags[at] = (inRange(instruction.destination, facts) ? DESTINATION_IN_RANGE : 0) |
                            (inRange(instruction.left, facts) ? LEFT_IN_RANGE : 0) |
                            (inRange(instruction.right, facts) ? RIGHT_IN_RANGE : 0);
            }
            switch (instruction.form) {
            case IRForm::Jump:
                changed = flowInto(indexOf(instruction.target), b, facts) || changed;
                return !flags && changed;
            case IRForm::Return:
            case IRForm::ReturnValue:
                return !flags && changed;
            case IRForm::ConditionalJump:
                if (const StructuredInstruction* comparison = testedComparison(block, at)) {
                    changed = flowInto(indexOf(instruction.target), b,
                                       branch(*comparison, true, facts)) ||
                              changed;
                    facts = branch(*comparison, false, std::move(facts));
                } else {
                    changed = flowInto(indexOf(instruction.target), b, facts) || changed;
                }
                break;
            default:
                if (const auto id = idOf(instruction.destination)) {
                    const Fact written = computed(instruction, facts);
                    facts.differences = steppedDifferences(block, at, *id, written, facts);
                    facts.facts[*id] = written;
                }
                break;
            }
        }
        if (b + 1 < blocks.size()) {
            changed = flowInto(b + 1, b, facts) || changed;
        }
        return !flags && changed;
    }

    std::span<const FlowBlock> blocks;
    const std::vector<int>& lengths;
    std::unordered_map<int, std::size_t> blockIndex;
    std::vector<std::uint32_t> tracked;
    std::unordered_map<std::uint32_t, std::size_t> trackedId;
    std::vector<Stride> strides;
    std::vector<std::optional<State>> entry;
};

} // namespace

std::vector<std::uint8_t> indexesInRange(std::span<const FlowBlock> blocks,
                                         const std::vector<int>& arrayLengths) {
    return IndexRanges(blocks, arrayLengths).run();
}
