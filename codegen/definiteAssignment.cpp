// Definite assignment over a function's blocks. Every scalar slot and every
// element of a short array is one cell; a cell is read by an operand that
// loads it and written by a destination that stores it. An element with a
// computed index is a read of every element of its array and writes none.
//
// One scan of the instructions keeps of each block only what the flow can
// tell apart: the first access of each scalar in the block (a later one
// finds the scalar assigned, or no better off than the first did), every
// access of a short array, and the edges. A scalar whose first access in
// every block is a write (a temporary, for one) is assigned wherever it is
// read and gets no cell; the flow runs over the remaining cells only.
#include "codegen/definiteAssignment.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <optional>
#include <span>
#include <utility>

namespace {

// One bit per cell, set when the cell is assigned: a merge or a copy of
// a state touches 64 cells at a time.
class Cells {
public:
    Cells() = default;
    explicit Cells(std::size_t count) : words((count + 63) / 64, 0) {}

    bool test(std::size_t cell) const { return words[cell / 64] >> (cell % 64) & 1; }

    void set(std::size_t first, std::size_t count) {
        for (std::size_t cell = first; cell < first + count; ++cell) {
            words[cell / 64] |= std::uint64_t{1} << (cell % 64);
        }
    }

    // Adds the cells of [first, first + count) that `state` does not have,
    // a word at a time: a read of a whole array is one or two words.
    void addMissing(const Cells& state, std::size_t first, std::size_t count) {
        for (std::size_t cell = first; cell < first + count;) {
            const std::size_t shift = cell % 64;
            const std::size_t bits = std::min<std::size_t>(64 - shift, first + count - cell);
            const std::uint64_t mask =
                (bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1) << shift;
            words[cell / 64] |= ~state.words[cell / 64] & mask;
            cell += bits;
        }
    }

    std::span<const std::uint64_t> bits() const { return words; }
    void assign(std::span<const std::uint64_t> bits) { words.assign(bits.begin(), bits.end()); }

private:
    std::vector<std::uint64_t> words;
};

// The entry state of every block, in one vector: `width` words a block. A
// block no path has reached yet has none.
class EntryStates {
public:
    EntryStates(std::size_t blocks, std::size_t cells)
        : width((cells + 63) / 64), words(blocks * width, 0), reached(blocks, false) {}

    bool isReached(std::size_t block) const { return reached[block]; }

    std::span<const std::uint64_t> of(std::size_t block) const {
        return std::span(words).subspan(block * width, width);
    }

    // A state that reaches the block: the first becomes its entry state,
    // each later one keeps only the cells both have. Whether the entry
    // state changed.
    bool merge(std::size_t block, const Cells& incoming) {
        const std::span<const std::uint64_t> bits = incoming.bits();
        std::uint64_t* entry = words.data() + block * width;
        if (!reached[block]) {
            reached[block] = true;
            std::copy(bits.begin(), bits.end(), entry);
            return true;
        }
        bool changed = false;
        for (std::size_t i = 0; i < width; ++i) {
            const std::uint64_t kept = entry[i] & bits[i];
            changed = changed || kept != entry[i];
            entry[i] = kept;
        }
        return changed;
    }

private:
    std::size_t width;
    std::vector<std::uint64_t> words;
    std::vector<bool> reached;
};

// Every element of an array, where an access names no one element.
constexpr int EVERY_ELEMENT = -1;

class Analysis {
public:
    Analysis(std::span<const FlowBlock> blocks, const std::vector<int>& arrayLengths)
        : blocks(blocks), arrayLengths(arrayLengths) {
        blockIndex.reserve(blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            blockIndex.emplace_back(blocks[i].number, i);
        }
        std::sort(blockIndex.begin(), blockIndex.end());
        scan();
        layOutCells();
        keepEventsOfCells();
        readFirst = Cells(cellCount);
        entry = EntryStates(blocks.size(), cellCount);
    }

    std::vector<ReadFirst> run() {
        solve();
        // With the entry states known, one more walk finds the reads.
        Cells state;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (entry.isReached(i)) {
                state.assign(entry.of(i));
                walk(i, state, true, [](std::size_t, const Cells&) {});
            }
        }
        std::vector<ReadFirst> result;
        for (std::uint32_t slot = 0; slot < arrayLengths.size(); ++slot) {
            if (arrayLengths[slot] > MAX_TRACKED_ARRAY) {
                result.push_back({slot, WHOLE_ARRAY});
            }
            for (std::size_t cell = 0; cell < cellCounts[slot]; ++cell) {
                if (readFirst.test(firstCell[slot] + cell)) {
                    result.push_back({slot, static_cast<int>(cell)});
                }
            }
        }
        return result;
    }

private:
    // What a block does, in order: reads, writes, and the blocks it may
    // continue in. Read and Write: `at` is a slot and `element` an
    // element of an array or EVERY_ELEMENT; Leave: `at` is the block's index.
    struct Access {
        enum Kind { Read, Write, Leave } kind;
        std::uint32_t at;
        int element;
    };

    // The same in cells, once they are laid out: Read and Write a range of
    // cells, Leave the block's index in `first`.
    struct Event {
        Access::Kind kind;
        std::size_t first;
        std::size_t count;
    };

    // Every block's accesses; nothing after a jump or a return runs.
    void scan() {
        seenIn.assign(arrayLengths.size(), 0);
        exposed.assign(arrayLengths.size(), false);
        // About two accesses an instruction, and a block's edges.
        std::size_t instructions = 0;
        for (const FlowBlock& block : blocks) {
            instructions += block.instructions.size();
        }
        accesses.reserve(2 * instructions + 2 * blocks.size());
        accessStart.reserve(blocks.size() + 1);
        for (std::size_t block = 0; block < blocks.size(); ++block) {
            accessStart.push_back(accesses.size());
            scanBlock(block);
        }
        accessStart.push_back(accesses.size());
    }

    void scanBlock(std::size_t block) {
        const std::uint32_t stamp = static_cast<std::uint32_t>(block + 1);
        for (const StructuredInstruction& instruction : blocks[block].instructions) {
            addReads(instruction.left, stamp);
            addReads(instruction.right, stamp);
            if (instruction.destination.kind == IROperandKind::Element) {
                addReads(instruction.destination.indexOperand(), stamp);
            }
            addWrite(instruction.destination, stamp);
            switch (instruction.form) {
            case IRForm::ConditionalJump:
                leaveTo(instruction.target);
                break;
            case IRForm::Jump:
                leaveTo(instruction.target);
                return;
            case IRForm::Return:
            case IRForm::ReturnValue:
                return;
            default:
                break;
            }
        }
        if (block + 1 < blocks.size()) {
            accesses.push_back({Access::Leave, static_cast<std::uint32_t>(block + 1), 0});
        }
    }

    // A jump to a block number the function has no block of goes nowhere;
    // of blocks that share a number, the first is the target.
    void leaveTo(int number) {
        const auto target = std::lower_bound(blockIndex.begin(), blockIndex.end(),
                                             std::pair<int, std::size_t>(number, 0));
        if (target != blockIndex.end() && target->first == number) {
            accesses.push_back({Access::Leave, static_cast<std::uint32_t>(target->second), 0});
        }
    }

    // Whether this is the block's first access of a scalar; marks it seen.
    bool firstInBlock(std::uint32_t slot, std::uint32_t stamp) {
        if (seenIn[slot] == stamp) {
            return false;
        }
        seenIn[slot] = stamp;
        return true;
    }

    void addReads(const IROperand& operand, std::uint32_t stamp) {
        if (operand.kind == IROperandKind::Element) {
            addReads(operand.indexOperand(), stamp);
        }
        if (!operand.slot || operand.text.empty()) {
            return;
        }
        const std::uint32_t slot = *operand.slot;
        const int length = arrayLengths[slot];
        if (length == 0) {
            if (firstInBlock(slot, stamp)) {
                exposed[slot] = true;
                accesses.push_back({Access::Read, slot, 0});
            }
        } else if (length <= MAX_TRACKED_ARRAY) {
            const std::optional<int> index =
                operand.kind == IROperandKind::Element ? literalIndex(operand) : std::nullopt;
            accesses.push_back({Access::Read, slot, index.value_or(EVERY_ELEMENT)});
        }
    }

    // An element store writes its element only at a literal index in range.
    void addWrite(const IROperand& operand, std::uint32_t stamp) {
        if (!operand.slot || operand.text.empty()) {
            return;
        }
        const std::uint32_t slot = *operand.slot;
        const int length = arrayLengths[slot];
        const bool element = operand.kind == IROperandKind::Element;
        if (length == 0) {
            if (!element && firstInBlock(slot, stamp)) {
                accesses.push_back({Access::Write, slot, 0});
            }
        } else if (length <= MAX_TRACKED_ARRAY) {
            const std::optional<int> index = element ? literalIndex(operand) : EVERY_ELEMENT;
            if (index) {
                accesses.push_back({Access::Write, slot, *index});
            }
        }
    }

    // A cell for each element of a short array and for each scalar that
    // some block reads first.
    void layOutCells() {
        for (std::size_t slot = 0; slot < arrayLengths.size(); ++slot) {
            const int length = arrayLengths[slot];
            firstCell.push_back(cellCount);
            cellCounts.push_back(length == 0 ? (exposed[slot] ? 1 : 0)
                                             : length <= MAX_TRACKED_ARRAY ? length : 0);
            cellCount += cellCounts.back();
        }
    }

    // The accesses as events, without those of slots that have no cell.
    void keepEventsOfCells() {
        events.reserve(accesses.size());
        eventStart.reserve(blocks.size() + 1);
        for (std::size_t block = 0; block < blocks.size(); ++block) {
            eventStart.push_back(events.size());
            for (std::size_t at = accessStart[block]; at < accessStart[block + 1]; ++at) {
                const Access& access = accesses[at];
                if (access.kind == Access::Leave) {
                    events.push_back({Access::Leave, access.at, 0});
                } else if (const std::size_t count = cellCounts[access.at]; count != 0) {
                    events.push_back(access.element == EVERY_ELEMENT || arrayLengths[access.at] == 0
                                         ? Event{access.kind, firstCell[access.at], count}
                                         : Event{access.kind, firstCell[access.at] +
                                                                  access.element, 1});
                }
            }
        }
        eventStart.push_back(events.size());
    }

    // Entry states until nothing changes; a block no path reaches has none.
    void solve() {
        if (blocks.empty()) {
            return;
        }
        entry.merge(0, Cells(cellCount));
        std::deque<std::size_t> work = {0};
        // One state for every walk: copying into it reuses its room.
        Cells state;
        while (!work.empty()) {
            const std::size_t block = work.front();
            work.pop_front();
            state.assign(entry.of(block));
            walk(block, state, false, [&](std::size_t successor, const Cells& reached) {
                if (entry.merge(successor, reached)) {
                    work.push_back(successor);
                }
            });
        }
    }

    // Runs the block from `state`, calling `leave` with each block it may
    // continue in and the state that block is reached with.
    template <typename Leave>
    void walk(std::size_t block, Cells& state, bool recordReads, Leave leave) {
        for (std::size_t at = eventStart[block]; at < eventStart[block + 1]; ++at) {
            const Event& event = events[at];
            switch (event.kind) {
            case Access::Read:
                if (recordReads) {
                    readFirst.addMissing(state, event.first, event.count);
                }
                break;
            case Access::Write:
                state.set(event.first, event.count);
                break;
            case Access::Leave:
                leave(event.first, state);
                break;
            }
        }
    }

    // The element of an access whose index is a literal in range.
    std::optional<int> literalIndex(const IROperand& element) const {
        const IRValue& index = element.index;
        const int length = arrayLengths[*element.slot];
        if (index.kind != IROperandKind::Integer) {
            return std::nullopt;
        }
        const std::string_view text = index.text;
        const std::size_t start = text[0] == '+' ? 1 : 0;
        int value = 0;
        const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
        if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < 0 ||
            value >= length) {
            return std::nullopt;
        }
        return value;
    }

    std::span<const FlowBlock> blocks;
    const std::vector<int>& arrayLengths;
    // (number, index) of every block, by number.
    std::vector<std::pair<int, std::size_t>> blockIndex;
    // By slot: the block, plus one, that last accessed the scalar, and
    // whether some block reads it first.
    std::vector<std::uint32_t> seenIn;
    std::vector<char> exposed;
    // Every block's accesses, block after block, from accessStart[block].
    std::vector<Access> accesses;
    std::vector<std::size_t> accessStart;
    std::vector<std::size_t> firstCell;
    std::vector<std::size_t> cellCounts;
    std::size_t cellCount = 0;
    // The same for events.
    std::vector<Event> events;
    std::vector<std::size_t> eventStart;
    EntryStates entry{0, 0};
    // The cells some path reads before writing.
    Cells readFirst;
};

} // namespace

std::vector<ReadFirst> slotsReadBeforeWritten(std::span<const FlowBlock> blocks,
                                              const std::vector<int>& arrayLengths) {
    return Analysis(blocks, arrayLengths).run();
}
