// Live intervals: a backward liveness analysis over the blocks (a jump in
// the middle of a block adds its target's live-in where it is), then for
// every slot the smallest range of positions that covers its reads, its
// writes, the blocks it is live into and out of, and the jumps it is live
// across. One range per slot over-approximates, which is safe. Only the
// slots some block reads before writing can be live into a block; the sets
// hold those alone, so a function of many blocks and many block-local
// temporaries costs no more than its accesses. A block keeps the slots live
// into it as a list, not a row of bits over all of them: most are live in
// few blocks, so a function of many locals over many blocks costs the sum
// of their live ranges, not locals times blocks.
#include "codegen/liveIntervals.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace {

// The slots live at a point of a walk through a block, by bit: a row of
// bits, and the bits set since the walk began, each listed once, so that
// the walk costs what it touches and not the row's length.
class LiveSet {
public:
    explicit LiveSet(std::size_t size) : live(size, false), listed(size, false) {}

    void set(std::uint32_t bit) {
        live[bit] = true;
        if (!listed[bit]) {
            listed[bit] = true;
            touched.push_back(bit);
        }
    }
    void reset(std::uint32_t bit) { live[bit] = false; }
    void add(const std::vector<std::uint32_t>& bits) {
        for (const std::uint32_t bit : bits) {
            set(bit);
        }
    }
    void clear() {
        for (const std::uint32_t bit : touched) {
            live[bit] = false;
            listed[bit] = false;
        }
        touched.clear();
    }
    template <typename Visit>
    void forEach(Visit visit) const {
        for (const std::uint32_t bit : touched) {
            if (live[bit]) {
                visit(bit);
            }
        }
    }
    // The bits set, in order.
    std::vector<std::uint32_t> bits() const {
        std::vector<std::uint32_t> result;
        forEach([&](std::uint32_t bit) { result.push_back(bit); });
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    std::vector<bool> live;
    std::vector<bool> listed;
    std::vector<std::uint32_t> touched;
};

// What one instruction reads and writes among the candidates.
struct Access {
    std::vector<std::uint32_t> reads;
    std::optional<std::uint32_t> write;
};

class Liveness {
public:
    Liveness(std::span<const FlowBlock> blocks, const std::vector<bool>& candidates)
        : blocks(blocks), candidates(candidates), crosses(candidates.size(), 0),
          passed(candidates.size(), 0) {
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            blockIndex.emplace(blocks[i].number, i);
            starts.push_back(accesses.size());
            readAccesses(blocks[i]);
        }
        starts.push_back(accesses.size());
        numberCrossingSlots();
        liveIn.resize(blocks.size());
        live = LiveSet(slotOfBit.size());
    }

    std::vector<LiveInterval> intervals() {
        solve();
        for (std::size_t block = 0; block < blocks.size(); ++block) {
            coverBlock(block);
        }
        std::vector<LiveInterval> result;
        for (std::uint32_t slot = 0; slot < candidates.size(); ++slot) {
            if (first[slot] <= last[slot]) {
                result.push_back({slot, first[slot], last[slot], false, false});
            }
        }
        for (LiveInterval& interval : result) {
            interval.crossesCall = crosses[interval.slot] || crossesInside(interval);
            interval.passedToCall = passed[interval.slot];
        }
        std::sort(result.begin(), result.end(), [](const auto& left, const auto& right) {
            return left.start != right.start ? left.start < right.start : left.slot < right.slot;
        });
        return result;
    }

private:
    static constexpr std::uint32_t NO_BIT = UINT32_MAX;

    // The slots a block reads before it writes them get a bit each in the
    // live sets; no other slot is ever live into a block.
    void numberCrossingSlots() {
        bitOf.assign(candidates.size(), NO_BIT);
        std::vector<std::size_t> writtenIn(candidates.size(), SIZE_MAX);
        for (std::size_t block = 0; block < blocks.size(); ++block) {
            for (std::size_t position = starts[block]; position < starts[block + 1]; ++position) {
                const Access& access = accesses[position];
                for (const std::uint32_t slot : access.reads) {
                    if (writtenIn[slot] != block && bitOf[slot] == NO_BIT) {
                        bitOf[slot] = static_cast<std::uint32_t>(slotOfBit.size());
                        slotOfBit.push_back(slot);
                    }
                }
                if (access.write) {
                    writtenIn[*access.write] = block;
                }
            }
        }
    }

    void read(const IROperand& operand, Access& access) {
        if (operand.kind == IROperandKind::Element) {
            read(operand.indexOperand(), access);
        }
        if (operand.kind == IROperandKind::Name && operand.slot && candidates[*operand.slot]) {
            access.reads.push_back(*operand.slot);
        }
    }

    // Arguments are read where their call is.
    void readAccesses(const FlowBlock& block) {
        std::vector<std::uint32_t> arguments;
        for (const StructuredInstruction& instruction : block.instructions) {
            Access& access = accesses.emplace_back();
            if (instruction.form == IRForm::Argument) {
                read(instruction.left, access);
                // An element's index is read while the arguments are moved
                // into their registers, and may not sit in one of them.
                if (instruction.left.kind == IROperandKind::Element) {
                    for (std::uint32_t slot : access.reads) {
                        crosses[slot] = 1;
                    }
                }
                arguments.insert(arguments.end(), access.reads.begin(), access.reads.end());
                access.reads.clear();
                continue;
            }
            read(instruction.left, access);
            read(instruction.right, access);
            const IROperand& destination = instruction.destination;
            if (destination.kind == IROperandKind::Name && destination.slot &&
                candidates[*destination.slot]) {
                access.write = *destination.slot;
            } else {
                read(destination, access);
            }
            if (callsOut(instruction)) {
                calls.push_back(accesses.size() - 1);
                access.reads.insert(access.reads.end(), arguments.begin(), arguments.end());
                arguments.clear();
            }
        }
        // Arguments with no call after them in the block stay read at the end.
        if (!arguments.empty() && !accesses.empty()) {
            accesses.back().reads.insert(accesses.back().reads.end(), arguments.begin(),
                                         arguments.end());
        }
    }

    const std::vector<std::uint32_t>* liveInOf(int number) const {
        const auto found = blockIndex.find(number);
        return found == blockIndex.end() ? nullptr : &liveIn[found->second];
    }

    // Whether control can run off the block's end into the next one.
    bool fallsThrough(std::size_t block) const {
        if (block + 1 >= blocks.size()) {
            return false;
        }
        const auto instructions = blocks[block].instructions;
        if (instructions.empty()) {
            return true;
        }
        const IRForm last = instructions.back().form;
        return last != IRForm::Jump && last != IRForm::Return && last != IRForm::ReturnValue;
    }

    // The walk of one block backward from its live-out; `visit` sees each
    // position with the set live just after it. The slots live into the
    // block, by bit in order.
    template <typename Visit>
    std::vector<std::uint32_t> walk(std::size_t block, Visit visit) {
        live.clear();
        if (fallsThrough(block)) {
            live.add(liveIn[block + 1]);
        }
        const auto instructions = blocks[block].instructions;
        for (std::size_t i = instructions.size(); i-- > 0;) {
            const StructuredInstruction& instruction = instructions[i];
            const std::size_t position = starts[block] + i;
            const std::vector<std::uint32_t>* target =
                instruction.form == IRForm::Jump || instruction.form == IRForm::ConditionalJump
                    ? liveInOf(instruction.target)
                    : nullptr;
            if (instruction.form == IRForm::Jump || instruction.form == IRForm::Return ||
                instruction.form == IRForm::ReturnValue) {
                live.clear();
            }
            if (target) {
                live.add(*target);
            }
            visit(position, live);
            const Access& access = accesses[position];
            if (access.write && bitOf[*access.write] != NO_BIT) {
                live.reset(bitOf[*access.write]);
            }
            for (std::uint32_t slot : access.reads) {
                if (bitOf[slot] != NO_BIT) {
                    live.set(bitOf[slot]);
                }
            }
        }
        return live.bits();
    }

    void solve() {
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t block = blocks.size(); block-- > 0;) {
                std::vector<std::uint32_t> in = walk(block, [](std::size_t, const LiveSet&) {});
                if (in != liveIn[block]) {
                    liveIn[block] = std::move(in);
                    changed = true;
                }
            }
        }
    }

    // A slot with no bit lives within blocks only, and the live sets do not
    // show it: a call strictly inside its interval that does not write it
    // counts as crossed (a call at its end reads it, which markCall saw).
    bool crossesInside(const LiveInterval& interval) const {
        if (bitOf[interval.slot] != NO_BIT) {
            return false;
        }
        for (auto call = std::upper_bound(calls.begin(), calls.end(), interval.start);
             call != calls.end() && *call < interval.end; ++call) {
            if (accesses[*call].write != interval.slot) {
                return true;
            }
        }
        return false;
    }

    // What the live sets show surviving the call crosses it, but for what
    // the call writes. A function call's arguments are passed to it; the
    // operands of a runtime call done by a conversion or a concatenation
    // cross it.
    void markCall(const StructuredInstruction& instruction, const Access& access,
                  const LiveSet& liveAfter) {
        liveAfter.forEach([&](std::uint32_t bit) {
            if (access.write != slotOfBit[bit]) {
                crosses[slotOfBit[bit]] = 1;
            }
        });
        const bool function =
            instruction.form == IRForm::Call || instruction.form == IRForm::CallWithResult;
        for (std::uint32_t slot : access.reads) {
            (function ? passed : crosses)[slot] = 1;
        }
    }

    void cover(std::uint32_t slot, std::size_t position) {
        first[slot] = std::min(first[slot], position);
        last[slot] = std::max(last[slot], position);
    }

    // A slot live just after a position (into a jump's target, into the
    // next block) or live into the block is covered there.
    void coverBlock(std::size_t block) {
        if (first.empty()) {
            first.assign(candidates.size(), SIZE_MAX);
            last.assign(candidates.size(), 0);
        }
        if (blocks[block].instructions.empty()) {
            return;
        }
        const auto instructions = blocks[block].instructions;
        walk(block, [&](std::size_t position, const LiveSet& liveAfter) {
            const std::size_t i = position - starts[block];
            const IRForm form = instructions[i].form;
            if (callsOut(instructions[i])) {
                markCall(instructions[i], accesses[position], liveAfter);
            }
            if (i + 1 == instructions.size() || form == IRForm::Jump ||
                form == IRForm::ConditionalJump) {
                liveAfter.forEach([&](std::uint32_t bit) { cover(slotOfBit[bit], position); });
            }
            const Access& access = accesses[position];
            if (access.write) {
                cover(*access.write, position);
            }
            for (std::uint32_t slot : access.reads) {
                cover(slot, position);
            }
        });
        for (const std::uint32_t bit : liveIn[block]) {
            cover(slotOfBit[bit], starts[block]);
        }
    }

    std::span<const FlowBlock> blocks;
    const std::vector<bool>& candidates;
    std::unordered_map<int, std::size_t> blockIndex;
    // Each block's first position, and one past the last block's end.
    std::vector<std::size_t> starts;
    std::vector<Access> accesses;
    // By slot: whether the value must survive a call, and whether it is
    // an argument of one.
    std::vector<char> crosses;
    std::vector<char> passed;
    std::vector<std::size_t> calls;
    // The live sets' bits: a slot's, or NO_BIT; and each bit's slot.
    std::vector<std::uint32_t> bitOf;
    std::vector<std::uint32_t> slotOfBit;
    // By block: the bits live into it, in order.
    std::vector<std::vector<std::uint32_t>> liveIn;
    // The walk's set, kept for its room.
    LiveSet live{0};
    std::vector<std::size_t> first;
    std::vector<std::size_t> last;
};

} // namespace

bool callsOut(const StructuredInstruction& instruction) {
    switch (instruction.form) {
    case IRForm::Call:
    case IRForm::CallWithResult:
    case IRForm::DoubleToString:
        return true;
    case IRForm::Conversion:
        return instruction.conversionRow &&
               instruction.conversionRow->code != Operators::ConversionCode::Copy &&
               instruction.conversionRow->code != Operators::ConversionCode::IntegerToDouble;
    case IRForm::BinaryOperation:
        return instruction.operatorRow == binaryRow(IROperation::Add) &&
               (instruction.left.valueType == IRValueType::String ||
                instruction.right.valueType == IRValueType::String) &&
               instruction.left.valueType != IRValueType::Double &&
               instruction.right.valueType != IRValueType::Double;
    default:
        return false;
    }
}

std::vector<LiveInterval> liveIntervals(std::span<const FlowBlock> blocks,
                                        const std::vector<bool>& candidates) {
    return Liveness(blocks, candidates).intervals();
}
