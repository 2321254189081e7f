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
// read and gets no cell.
//
// A read is covered where a block that dominates it writes the cell before
// its first way out: every path to the read passes that write. Each cell
// with a read not covered so is solved on its own, backwards from its reads
// over the edges that do not write it first: it is read before it is
// written if that walk reaches the entry. A cell's walk covers only the
// blocks where it may be read before it is next written, so a function's
// many locals over its many blocks cost their sum, not their product.
#include "codegen/definiteAssignment.h"
#include "codegen/dominatorTree.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>
#include <utility>

namespace {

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
        gatherAccesses();
        gatherPredecessors();
        findUncoveredReads();
    }

    std::vector<ReadFirst> run() {
        std::vector<ReadFirst> result;
        const auto isLong = [](int length) { return length > MAX_TRACKED_ARRAY; };
        for (auto at = std::find_if(arrayLengths.begin(), arrayLengths.end(), isLong);
             at != arrayLengths.end(); at = std::find_if(at + 1, arrayLengths.end(), isLong)) {
            result.push_back({static_cast<std::uint32_t>(at - arrayLengths.begin()), WHOLE_ARRAY});
        }
        if (!blocks.empty()) {
            firstWrite.assign(blocks.size(), NO_WRITE);
            seen.assign(blocks.size(), 0);
            for (std::uint32_t cell = 0; cell < cellNames.size(); ++cell) {
                if (uncovered[cell] && readBeforeWritten(cell)) {
                    result.push_back(cellNames[cell]);
                }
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
        // The slot accessed; a WriteScalar's cell is found by it, if the
        // scalar got one later in the scan.
        std::uint32_t scalar;
    };

    // Every block's events; nothing after a jump or a return runs.
    void scan() {
        slots.assign(arrayLengths.size(), SlotState{});
        eventStart.reserve(blocks.size() + 1);
        for (std::size_t block = 0; block < blocks.size(); ++block) {
            eventStart.push_back(static_cast<std::uint32_t>(events.size()));
            scanBlock(block);
        }
        eventStart.push_back(static_cast<std::uint32_t>(events.size()));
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

    void add(const Event& event) { events.push_back(event); }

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

    // Every read and write of each cell, by cell: (block, event index). A
    // write the scan met before its scalar got a cell counts as one of
    // that cell, if it got one.
    void gatherAccesses() {
        accessStart.assign(cellNames.size() + 1, 0);
        forEachAccess([&](std::uint32_t cell, std::uint32_t, std::uint32_t, bool) {
            ++accessStart[cell + 1];
        });
        for (std::size_t cell = 0; cell < cellNames.size(); ++cell) {
            accessStart[cell + 1] += accessStart[cell];
        }
        accesses.resize(accessStart.back());
        std::vector<std::uint32_t> next(accessStart.begin(), accessStart.end() - 1);
        forEachAccess([&](std::uint32_t cell, std::uint32_t block, std::uint32_t at, bool write) {
            accesses[next[cell]++] = {block, at, write};
        });
    }

    template <typename Visit>
    void forEachAccess(Visit visit) const {
        for (std::uint32_t block = 0; block < blocks.size(); ++block) {
            forEachAccessIn(block, eventStart[block + 1], visit);
        }
    }

    // The block's accesses, in order, up to the event index `end`.
    template <typename Visit>
    void forEachAccessIn(std::uint32_t block, std::uint32_t end, Visit visit) const {
        for (std::uint32_t at = eventStart[block]; at < end; ++at) {
            const Event& event = events[at];
            std::uint32_t first = event.first;
            std::uint32_t count = event.count;
            if (event.kind == Event::WriteScalar) {
                first = slots[event.scalar].cell;
                count = first == NO_CELL ? 0 : 1;
            }
            if (event.kind == Event::Leave) {
                continue;
            }
            for (std::uint32_t cell = first; cell < first + count; ++cell) {
                visit(cell, block, at, event.kind != Event::Read);
            }
        }
    }

    // The event index of the block's first way out, or its end.
    std::uint32_t firstLeave(std::uint32_t block) const {
        std::uint32_t at = eventStart[block];
        while (at < eventStart[block + 1] && events[at].kind != Event::Leave) {
            ++at;
        }
        return at;
    }

    // Marks the cells with a read that no write covers, by a walk of the
    // dominator tree that counts, for each cell, the blocks above that
    // write it before their first way out.
    void findUncoveredReads() {
        std::vector<std::uint32_t> successorStart;
        std::vector<std::uint32_t> successors;
        successorStart.reserve(blocks.size() + 1);
        for (std::uint32_t block = 0; block < blocks.size(); ++block) {
            successorStart.push_back(static_cast<std::uint32_t>(successors.size()));
            for (std::uint32_t at = eventStart[block]; at < eventStart[block + 1]; ++at) {
                if (events[at].kind == Event::Leave) {
                    successors.push_back(events[at].first);
                }
            }
        }
        successorStart.push_back(static_cast<std::uint32_t>(successors.size()));
        const DominatorTree tree(successorStart, successors);
        uncovered.assign(cellNames.size(), false);
        std::vector<std::uint32_t> writers(cellNames.size(), 0);
        std::vector<std::uint32_t> writtenIn(cellNames.size(), NO_WRITE);
        const auto countWrites = [&](std::uint32_t block, int by) {
            forEachAccessIn(block, firstLeave(block),
                            [&](std::uint32_t cell, std::uint32_t, std::uint32_t, bool write) {
                                if (write) {
                                    writers[cell] += by;
                                }
                            });
        };
        tree.walk(
            [&](std::uint32_t block) {
                forEachAccessIn(block, eventStart[block + 1],
                                [&](std::uint32_t cell, std::uint32_t, std::uint32_t, bool write) {
                                    if (write) {
                                        writtenIn[cell] = block;
                                    } else if (writtenIn[cell] != block && writers[cell] == 0) {
                                        uncovered[cell] = true;
                                    }
                                });
                countWrites(block, 1);
            },
            [&](std::uint32_t block) { countWrites(block, -1); });
    }

    // Every block's ways in.
    void gatherPredecessors() {
        predecessorStart.assign(blocks.size() + 1, 0);
        for (const Event& event : events) {
            if (event.kind == Event::Leave) {
                ++predecessorStart[event.first + 1];
            }
        }
        for (std::size_t block = 0; block < blocks.size(); ++block) {
            predecessorStart[block + 1] += predecessorStart[block];
        }
        predecessors.resize(predecessorStart.back());
        std::vector<std::uint32_t> next(predecessorStart.begin(), predecessorStart.end() - 1);
        for (std::uint32_t block = 0; block < blocks.size(); ++block) {
            for (std::uint32_t at = eventStart[block]; at < eventStart[block + 1]; ++at) {
                if (events[at].kind == Event::Leave) {
                    predecessors[next[events[at].first]++] = {block, at};
                }
            }
        }
    }

    // Whether some path from the entry reaches a read of the cell with no
    // write of it on the way: a walk back from the reads no earlier write
    // in their block covers, over the edges whose block does not write the
    // cell before leaving by them, until it reaches the entry block. The
    // blocks it visits are marked with the cell's stamp.
    bool readBeforeWritten(std::uint32_t cell) {
        const std::span<const Access> cellAccesses(accesses.data() + accessStart[cell],
                                                   accesses.data() + accessStart[cell + 1]);
        for (const Access& access : cellAccesses) {
            if (access.write) {
                firstWrite[access.block] = std::min(firstWrite[access.block], access.at);
            }
        }
        const std::uint32_t stamp = cell + 1;
        pending.clear();
        for (const Access& access : cellAccesses) {
            if (!access.write && access.at < firstWrite[access.block] &&
                seen[access.block] != stamp) {
                seen[access.block] = stamp;
                pending.push_back(access.block);
            }
        }
        bool reachesEntry = false;
        while (!pending.empty() && !reachesEntry) {
            const std::uint32_t block = pending.back();
            pending.pop_back();
            reachesEntry = block == 0;
            for (std::uint32_t i = predecessorStart[block]; i < predecessorStart[block + 1]; ++i) {
                const Edge& edge = predecessors[i];
                if (edge.at < firstWrite[edge.from] && seen[edge.from] != stamp) {
                    seen[edge.from] = stamp;
                    pending.push_back(edge.from);
                }
            }
        }
        for (const Access& access : cellAccesses) {
            firstWrite[access.block] = NO_WRITE;
        }
        return reachesEntry;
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
    std::vector<Event> events;
    std::vector<std::uint32_t> eventStart;
    // A cell's read or write: its block and event index.
    struct Access {
        std::uint32_t block;
        std::uint32_t at;
        bool write;
    };
    // A way into a block: the block it leaves and the event index of the leave.
    struct Edge {
        std::uint32_t from;
        std::uint32_t at;
    };
    // Each cell's accesses from accessStart[cell], each block's ways in from
    // predecessorStart[block].
    std::vector<Access> accesses;
    std::vector<std::uint32_t> accessStart;
    std::vector<Edge> predecessors;
    std::vector<std::uint32_t> predecessorStart;
    // By cell: whether some read of it in a block the entry reaches is not
    // covered by a write that dominates it.
    std::vector<bool> uncovered;
    // During a cell's walk: by block, the event index of the cell's first
    // write in it, and the stamp of the last walk that visited it.
    static constexpr std::uint32_t NO_WRITE = UINT32_MAX;
    std::vector<std::uint32_t> firstWrite;
    std::vector<std::uint32_t> seen;
    std::vector<std::uint32_t> pending;
};

} // namespace

std::vector<ReadFirst> slotsReadBeforeWritten(std::span<const FlowBlock> blocks,
                                              const std::vector<int>& arrayLengths) {
    return Analysis(blocks, arrayLengths).run();
}
