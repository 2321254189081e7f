// The range analysis behind the removed bounds checks (see indexRanges.h).
// Only names that can flow into an index are tracked, and a function too
// large for the tables keeps all its checks.
#include "codegen/indexRanges.h"

#include <algorithm>
#include <charconv>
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

std::optional<std::int64_t> integerValue(const IROperand& operand) {
    if (operand.kind != IROperandKind::Integer) {
        return std::nullopt;
    }
    std::string_view text = operand.text;
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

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
        entry[0] = std::vector<Fact>(tracked.size());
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
                        want(operand->index.front());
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

    std::optional<std::size_t> idOf(const IROperand& operand) const {
        if (operand.kind != IROperandKind::Name || !operand.slot) {
            return std::nullopt;
        }
        const auto found = trackedId.find(*operand.slot);
        return found == trackedId.end() ? std::nullopt : std::optional(found->second);
    }

    Fact factOf(const IROperand& operand, const std::vector<Fact>& facts) const {
        if (const auto value = integerValue(operand)) {
            return literalFact(*value);
        }
        const auto id = idOf(operand);
        return id ? facts[*id] : Fact{};
    }

    Fact computed(const StructuredInstruction& instruction, const std::vector<Fact>& facts) const {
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
    std::vector<Fact> branch(const StructuredInstruction& comparison, bool holds,
                             std::vector<Fact> facts) const {
        const std::string_view op = holds ? std::string_view(comparison.op) : negated(comparison.op);
        const Fact left = factOf(comparison.left, facts);
        const Fact right = factOf(comparison.right, facts);
        if (const auto id = idOf(comparison.left)) {
            refine(facts[*id], op, right);
        }
        if (const auto id = idOf(comparison.right)) {
            refine(facts[*id], swapped(op), left);
        }
        return facts;
    }

    // Joins `facts` into the entry of block `target`. Every loop has an
    // edge back to an earlier block (or the same one): a bound that grows
    // over such an edge is dropped, so the analysis ends. True if the
    // entry changed.
    bool flowInto(std::optional<std::size_t> target, std::size_t from,
                  const std::vector<Fact>& facts) {
        if (!target) {
            return false;
        }
        std::optional<std::vector<Fact>>& into = entry[*target];
        if (!into) {
            into = facts;
            return true;
        }
        bool changed = false;
        for (std::size_t i = 0; i < facts.size(); ++i) {
            Fact joined{(*into)[i].nonNegative && facts[i].nonNegative,
                        std::max((*into)[i].below, facts[i].below)};
            if (*target <= from && facts[i].below > (*into)[i].below) {
                joined.below = UNBOUNDED;
            }
            if (!(joined == (*into)[i])) {
                (*into)[i] = joined;
                changed = true;
            }
        }
        return changed;
    }

    std::optional<std::size_t> indexOf(int number) const {
        const auto found = blockIndex.find(number);
        return found == blockIndex.end() ? std::nullopt : std::optional(found->second);
    }

    bool inRange(const IROperand& operand, const std::vector<Fact>& facts) const {
        if (operand.kind != IROperandKind::Element || !operand.slot) {
            return false;
        }
        const Fact index = factOf(operand.index.front(), facts);
        return index.nonNegative && index.below <= lengths[*operand.slot];
    }

    // One block from its entry facts: with `flags`, the instructions' flags
    // are written; without, the successors' entries are updated.
    bool walk(std::size_t b, std::uint8_t* flags) {
        if (!entry[b]) {
            return false;
        }
        std::vector<Fact> facts = *entry[b];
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
                    facts[*id] = computed(instruction, facts);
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
    std::vector<std::optional<std::vector<Fact>>> entry;
};

} // namespace

std::vector<std::uint8_t> indexesInRange(std::span<const FlowBlock> blocks,
                                         const std::vector<int>& arrayLengths) {
    return IndexRanges(blocks, arrayLengths).run();
}
