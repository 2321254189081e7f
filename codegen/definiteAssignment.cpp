// Definite assignment over a function's blocks. Every scalar slot and every
// element of a short array is one cell; a cell is read by an operand that
// loads it and written by a destination that stores it. An element with a
// computed index is a read of every element of its array and writes none.
// A scalar that every block writes before reading it (a temporary, for one)
// is assigned wherever it is read, and gets no cell.
#include "codegen/definiteAssignment.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <optional>
#include <unordered_map>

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

    // Keeps only the cells `other` has too; whether any was dropped.
    bool intersect(const Cells& other) {
        bool changed = false;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::uint64_t kept = words[i] & other.words[i];
            changed = changed || kept != words[i];
            words[i] = kept;
        }
        return changed;
    }

private:
    std::vector<std::uint64_t> words;
};

class Analysis {
public:
    Analysis(std::span<const FlowBlock> blocks, const std::vector<int>& arrayLengths)
        : blocks(blocks), arrayLengths(arrayLengths) {
        const std::vector<bool> exposed = exposedScalars();
        for (std::size_t slot = 0; slot < arrayLengths.size(); ++slot) {
            const int length = arrayLengths[slot];
            firstCell.push_back(cellCount);
            cellCounts.push_back(length == 0 ? (exposed[slot] ? 1 : 0)
                                             : length <= MAX_TRACKED_ARRAY ? length : 0);
            cellCount += cellCounts.back();
        }
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            blockIndex.emplace(blocks[i].number, i);
        }
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            events.push_back(eventsOf(i));
        }
        readFirst.assign(cellCount, false);
    }

    std::vector<ReadFirst> run() {
        solve();
        // With the entry states known, one more walk finds the reads.
        Cells state;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (entry[i]) {
                state = *entry[i];
                walk(i, state, true, [](std::size_t, const Cells&) {});
            }
        }
        std::vector<ReadFirst> result;
        for (std::uint32_t slot = 0; slot < arrayLengths.size(); ++slot) {
            if (arrayLengths[slot] > MAX_TRACKED_ARRAY) {
                result.push_back({slot, WHOLE_ARRAY});
            }
            for (std::size_t cell = 0; cell < cellCounts[slot]; ++cell) {
                if (readFirst[firstCell[slot] + cell]) {
                    result.push_back({slot, static_cast<int>(cell)});
                }
            }
        }
        return result;
    }

private:
    // The scalars some block reads before it writes them.
    std::vector<bool> exposedScalars() const {
        std::vector<bool> exposed(arrayLengths.size(), false);
        // The block that last wrote each slot, plus one.
        std::vector<std::size_t> writtenIn(arrayLengths.size(), 0);
        const auto read = [&](const IROperand& operand, std::size_t block, auto& self) -> void {
            for (const IROperand& index : operand.index) {
                self(index, block, self);
            }
            if (operand.slot && !operand.text.empty() && writtenIn[*operand.slot] != block) {
                exposed[*operand.slot] = true;
            }
        };
        for (std::size_t block = 0; block < blocks.size(); ++block) {
            for (const StructuredInstruction& instruction : blocks[block].instructions) {
                read(instruction.left, block + 1, read);
                read(instruction.right, block + 1, read);
                for (const IROperand& index : instruction.destination.index) {
                    read(index, block + 1, read);
                }
                const IROperand& destination = instruction.destination;
                if (destination.slot && destination.kind != IROperandKind::Element) {
                    writtenIn[*destination.slot] = block + 1;
                }
            }
        }
        return exposed;
    }

    // Entry states until nothing changes; a block no path reaches has none.
    void solve() {
        entry.assign(blocks.size(), std::nullopt);
        if (blocks.empty()) {
            return;
        }
        entry[0] = Cells(cellCount);
        std::deque<std::size_t> work = {0};
        // One state for every walk: copying into it reuses its room.
        Cells state;
        while (!work.empty()) {
            const std::size_t block = work.front();
            work.pop_front();
            state = *entry[block];
            walk(block, state, false, [&](std::size_t successor, const Cells& reached) {
                if (merge(successor, reached)) {
                    work.push_back(successor);
                }
            });
        }
    }

    // Whether the block's entry state changed.
    bool merge(std::size_t block, const Cells& incoming) {
        if (!entry[block]) {
            entry[block] = incoming;
            return true;
        }
        return entry[block]->intersect(incoming);
    }

    // What a block does to the cells, in order: reads, writes, and the
    // blocks it may continue in. Nothing after a jump or a return runs.
    struct Event {
        enum Kind { Read, Write, Leave } kind;
        // Read and Write: a range of cells; Leave: the block's index.
        std::size_t first;
        std::size_t count;
    };

    std::vector<Event> eventsOf(std::size_t block) const {
        std::vector<Event> found;
        // Room for about two events an instruction, made once.
        found.reserve(2 * blocks[block].instructions.size() + 1);
        const auto leaveTo = [&](int number) {
            if (const auto target = blockIndex.find(number); target != blockIndex.end()) {
                found.push_back({Event::Leave, target->second, 0});
            }
        };
        for (const StructuredInstruction& instruction : blocks[block].instructions) {
            addReads(instruction.left, found);
            addReads(instruction.right, found);
            for (const IROperand& index : instruction.destination.index) {
                addReads(index, found);
            }
            addWrite(instruction.destination, found);
            switch (instruction.form) {
            case IRForm::ConditionalJump:
                leaveTo(instruction.target);
                break;
            case IRForm::Jump:
                leaveTo(instruction.target);
                return found;
            case IRForm::Return:
            case IRForm::ReturnValue:
                return found;
            default:
                break;
            }
        }
        if (block + 1 < blocks.size()) {
            found.push_back({Event::Leave, block + 1, 0});
        }
        return found;
    }

    void addReads(const IROperand& operand, std::vector<Event>& found) const {
        for (const IROperand& index : operand.index) {
            addReads(index, found);
        }
        if (operand.slot && !operand.text.empty()) {
            if (const auto [first, count] = cellsOf(operand); count != 0) {
                found.push_back({Event::Read, first, count});
            }
        }
    }

    void addWrite(const IROperand& operand, std::vector<Event>& found) const {
        if (!operand.slot || operand.text.empty() ||
            (operand.kind == IROperandKind::Element && !literalIndex(operand))) {
            return;
        }
        if (const auto [first, count] = cellsOf(operand); count != 0) {
            found.push_back({Event::Write, first, count});
        }
    }

    // Runs the block from `state`, calling `leave` with each block it may
    // continue in and the state that block is reached with.
    template <typename Leave>
    void walk(std::size_t block, Cells& state, bool recordReads, Leave leave) {
        for (const Event& event : events[block]) {
            switch (event.kind) {
            case Event::Read:
                for (std::size_t cell = event.first; recordReads && cell < event.first + event.count;
                     ++cell) {
                    readFirst[cell] = readFirst[cell] || !state.test(cell);
                }
                break;
            case Event::Write:
                state.set(event.first, event.count);
                break;
            case Event::Leave:
                leave(event.first, state);
                break;
            }
        }
    }

    // The cells an operand touches: its slot's, or one element's when the
    // index is a literal in range.
    std::pair<std::size_t, std::size_t> cellsOf(const IROperand& operand) const {
        const std::uint32_t slot = *operand.slot;
        const int length = arrayLengths[slot];
        if (cellCounts[slot] == 0) {
            return {0, 0};
        }
        if (operand.kind != IROperandKind::Element || length == 0) {
            return {firstCell[slot], length == 0 ? 1 : length};
        }
        if (const std::optional<int> index = literalIndex(operand)) {
            return {firstCell[slot] + *index, 1};
        }
        return {firstCell[slot], static_cast<std::size_t>(length)};
    }

    std::optional<int> literalIndex(const IROperand& element) const {
        const IROperand& index = element.index.front();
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
    std::vector<std::size_t> firstCell;
    std::vector<std::size_t> cellCounts;
    std::size_t cellCount = 0;
    std::unordered_map<int, std::size_t> blockIndex;
    std::vector<std::vector<Event>> events;
    std::vector<std::optional<Cells>> entry;
    std::vector<char> readFirst;
};

} // namespace

std::vector<ReadFirst> slotsReadBeforeWritten(std::span<const FlowBlock> blocks,
                                              const std::vector<int>& arrayLengths) {
    return Analysis(blocks, arrayLengths).run();
}
