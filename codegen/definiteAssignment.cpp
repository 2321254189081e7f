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
#include <memory>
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
    // a word at a time: a read of a whole array is one or two words. Most
    // reads are of one cell.
    void addMissing(const Cells& state, std::size_t first, std::size_t count) {
        if (count == 1) {
            words[first / 64] |= ~state.words[first / 64] & std::uint64_t{1} << (first % 64);
            return;
        }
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

// The entry state of every block, in one buffer: `width` words a block. A
// block no path has reached yet has none, and its words are not read until
// the first merge into it writes them.
class EntryStates {
public:
    EntryStates(std::size_t blocks, std::size_t cells)
        : width((cells + 63) / 64),
          words(std::make_unique_for_overwrite<std::uint64_t[]>(blocks * width)),
          reached(blocks, false) {}

    bool isReached(std::size_t block) const { return reached[block]; }

    std::span<const std::uint64_t> of(std::size_t block) const {
        return std::span(words.get() + block * width, width);
    }

    // A state that reaches the block: the first becomes its entry state,
    // each later one keeps only the cells both have. Whether the entry
    // state changed.
    bool merge(std::size_t block, const Cells& incoming) {
        const std::span<const std::uint64_t> bits = incoming.bits();
        std::uint64_t* entry = words.get() + block * width;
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
    std::unique_ptr<std::uint64_t[]> words;
    std::vector<bool> reached;
};

// Every element of an array, where an access names no one element.
constexpr int EVERY_ELEMENT = -1;
// The cell of a slot that has none (yet).
constexpr std::uint32_t NO_CELL = UINT32_MAX;

class Analysis {
public:
    Analysis(std::span<const FlowBlock> blocks, const std::vector<int>& arrayLengths)
        : blocks(blocks), arrayLengths(arrayLengths) {
        indexBlocks();
        scan();
        readFirst = Cells(cellNames.size());
        entry = EntryStates(blocks.size(), cellNames.size());
    }

    std::vector<ReadFirst> run() {
        solve();
        std::vector<ReadFirst> result;
        const auto isLong = [](int length) { return length > MAX_TRACKED_ARRAY; };
        for (auto at = std::find_if(arrayLengths.begin(), arrayLengths.end(), isLong);
             at != arrayLengths.end(); at = std::find_if(at + 1, arrayLengths.end(), isLong)) {
            result.push_back({static_cast<std::uint32_t>(at - arrayLengths.begin()), WHOLE_ARRAY});
        }
        for (std::size_t cell = 0; cell < cellNames.size(); ++cell) {
            if (readFirst.test(cell)) {
                result.push_back(cellNames[cell]);
            }
        }
        // Cells are laid out as the scan meets their slots, not by slot.
        std::sort(result.begin(), result.end(), [](const ReadFirst& a, const ReadFirst& b) {
            return std::pair(a.slot, a.element) < std::pair(b.slot, b.element);
        });
        return result;
    }

private:
    // What a block does, in order: reads and writes of a range of cells, and
    // the blocks it may continue in (Leave: `first` is the block's index).
    struct Event {
        // WriteScalar: a write the scan met before its scalar got a cell.
        enum Kind : std::uint8_t { Read, Write, WriteScalar, Leave } kind;
        std::uint32_t first;
        std::uint32_t count;
        // The slot accessed; the walk finds a WriteScalar's cell by it, if
        // the scalar got one later in the scan.
        std::uint32_t scalar;
    };

    // Every block's events; nothing after a jump or a return runs.
    void scan() {
        slots.assign(arrayLengths.size(), SlotState{});
        // Most slots get no cell, but room for one each spares the growing.
        cellNames.reserve(arrayLengths.size());
        // Room for all the scan can find, so adding an event is a store: an
        // instruction has at most seven (an element and its index on either
        // side, the destination's index and itself, a jump), a block one more.
        std::size_t instructions = 0;
        for (const FlowBlock& block : blocks) {
            instructions += block.instructions.size();
        }
        events = std::make_unique_for_overwrite<Event[]>(7 * instructions + blocks.size());
        eventStart.reserve(blocks.size() + 1);
        for (std::size_t block = 0; block < blocks.size(); ++block) {
            eventStart.push_back(eventCount);
            scanBlock(block);
        }
        eventStart.push_back(eventCount);
    }

    void scanBlock(std::size_t block) {
        stamp = static_cast<std::uint32_t>(block + 1);
        for (const StructuredInstruction& instruction : blocks[block].instructions) {
            addReads(instruction.left);
            addReads(instruction.right);
            if (instruction.destination.kind == IROperandKind::Element) {
                addRead(instruction.destination.index, nullptr);
            }
            addWrite(instruction.destination);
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
            add({Event::Leave, static_cast<std::uint32_t>(block + 1), 0, 0});
        }
    }

    void add(const Event& event) { events[eventCount++] = event; }

    // The lowering numbers a function's blocks one after another: then a
    // block's index is its number less the first one's, and a jump needs
    // no search. Other numberings are sorted for one.
    void indexBlocks() {
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (blocks[i].number - std::int64_t{blocks[0].number} != static_cast<std::int64_t>(i)) {
                sortBlockNumbers();
                return;
            }
        }
    }

    void sortBlockNumbers() {
        blockIndex.reserve(blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            blockIndex.emplace_back(blocks[i].number, i);
        }
        std::sort(blockIndex.begin(), blockIndex.end());
    }

    // A jump to a block number the function has no block of goes nowhere;
    // of blocks that share a number, the first is the target.
    void leaveTo(int number) {
        if (blockIndex.empty()) {
            const std::int64_t at = number - std::int64_t{blocks[0].number};
            if (at >= 0 && at < static_cast<std::int64_t>(blocks.size())) {
                add({Event::Leave, static_cast<std::uint32_t>(at), 0, 0});
            }
            return;
        }
        const auto target = std::lower_bound(blockIndex.begin(), blockIndex.end(),
                                             std::pair<int, std::size_t>(number, 0));
        if (target != blockIndex.end() && target->first == number) {
            add({Event::Leave, static_cast<std::uint32_t>(target->second), 0, 0});
        }
    }

    // Whether this is the block's first access of a scalar; marks it seen.
    bool firstInBlock(std::uint32_t slot) {
        if (slots[slot].seenIn == stamp) {
            return false;
        }
        slots[slot].seenIn = stamp;
        return true;
    }

    // An element reads its index before the element.
    void addReads(const IROperand& operand) {
        if (operand.kind == IROperandKind::Element) {
            addRead(operand.index, nullptr);
            addRead(operand, &operand.index);
        } else {
            addRead(operand, nullptr);
        }
    }

    // A read of a value; `index` is an element's, null for a whole value.
    void addRead(const IRValue& value, const IRValue* index) {
        if (!value.slot || value.text.empty()) {
            return;
        }
        const std::uint32_t slot = *value.slot;
        const int length = arrayLengths[slot];
        if (length == 0) {
            if (firstInBlock(slot)) {
                add({Event::Read, giveCells(slot, 1), 1, slot});
            }
        } else if (length <= MAX_TRACKED_ARRAY) {
            const std::optional<int> element = index ? literalIndex(*index, length) : std::nullopt;
            add(elementEvent(Event::Read, slot, length, element.value_or(EVERY_ELEMENT)));
        }
    }

    // An element store writes its element only at a literal index in range.
    void addWrite(const IROperand& operand) {
        if (!operand.slot || operand.text.empty()) {
            return;
        }
        const std::uint32_t slot = *operand.slot;
        const int length = arrayLengths[slot];
        const bool element = operand.kind == IROperandKind::Element;
        if (length == 0) {
            if (!element && firstInBlock(slot)) {
                const std::uint32_t cell = slots[slot].cell;
                add(cell == NO_CELL ? Event{Event::WriteScalar, 0, 0, slot}
                                    : Event{Event::Write, cell, 1, slot});
            }
        } else if (length <= MAX_TRACKED_ARRAY) {
            const std::optional<int> index =
                element ? literalIndex(operand.index, length) : EVERY_ELEMENT;
            if (index) {
                add(elementEvent(Event::Write, slot, length, *index));
            }
        }
    }

    // An access of one element of a short array, or of every element.
    Event elementEvent(Event::Kind kind, std::uint32_t slot, int length, int element) {
        const std::uint32_t first = giveCells(slot, length);
        if (element == EVERY_ELEMENT) {
            return {kind, first, static_cast<std::uint32_t>(length), slot};
        }
        return {kind, first + static_cast<std::uint32_t>(element), 1, slot};
    }

    // A short array's elements get cells where the scan first meets it, a
    // scalar its cell where some block reads it first: one only ever
    // written first needs none. The slot's first cell.
    std::uint32_t giveCells(std::uint32_t slot, int count) {
        if (slots[slot].cell == NO_CELL) {
            slots[slot].cell = static_cast<std::uint32_t>(cellNames.size());
            for (int element = 0; element < count; ++element) {
                cellNames.push_back({slot, element});
            }
        }
        return slots[slot].cell;
    }

    // Entry states until nothing changes, and the reads of cells not yet
    // assigned; a block no path reaches has none. A block's entry state only
    // loses cells as the flow goes on, and its last walk starts from the
    // final one, so the reads an earlier walk finds are among the last's.
    void solve() {
        if (blocks.empty()) {
            return;
        }
        entry.merge(0, Cells(cellNames.size()));
        std::deque<std::size_t> work = {0};
        // One state for every walk: copying into it reuses its room.
        Cells state;
        while (!work.empty()) {
            const std::size_t block = work.front();
            work.pop_front();
            state.assign(entry.of(block));
            walk(block, state, work);
        }
    }

    // Runs the block from `state`, and merges the state it leaves with into
    // each block it may continue in: one whose entry state that changes is
    // walked again.
    void walk(std::size_t block, Cells& state, std::deque<std::size_t>& work) {
        // The bounds are read once: a store to the state could otherwise be
        // a store to them, as far as the compiler knows.
        const std::span<const Event> blockEvents(events.get() + eventStart[block],
                                                 events.get() + eventStart[block + 1]);
        for (const Event& event : blockEvents) {
            switch (event.kind) {
            case Event::Read:
                readFirst.addMissing(state, event.first, event.count);
                break;
            case Event::Write:
                state.set(event.first, event.count);
                break;
            case Event::WriteScalar:
                writeScalar(event.scalar, state);
                break;
            case Event::Leave:
                if (entry.merge(event.first, state)) {
                    work.push_back(event.first);
                }
                break;
            }
        }
    }

    // The cell the scalar got in the end, if any: most of these writes are
    // of temporaries, which get none.
    void writeScalar(std::uint32_t scalar, Cells& state) const {
        if (const std::uint32_t cell = slots[scalar].cell; cell != NO_CELL) {
            state.set(cell, 1);
        }
    }

    // The element an index names, if it is a literal in range.
    static std::optional<int> literalIndex(const IRValue& index, int length) {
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
    // (number, index) of every block, by number; empty when the numbers
    // follow one another.
    std::vector<std::pair<int, std::size_t>> blockIndex;
    // What the scan knows of a slot: the block, plus one, that last
    // accessed the scalar, and the slot's first cell.
    struct SlotState {
        std::uint32_t seenIn = 0;
        std::uint32_t cell = NO_CELL;
    };
    // The block being scanned, plus one.
    std::uint32_t stamp = 0;
    std::vector<SlotState> slots;
    // By cell: what it stands for.
    std::vector<ReadFirst> cellNames;
    // Every block's events, block after block, from eventStart[block].
    std::unique_ptr<Event[]> events;
    std::size_t eventCount = 0;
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
