// Read-before-written over a function's blocks. Every scalar and every
// element of a short array is one cell; a cell is read by an operand that
// loads it and written by a result that stores it. An element with a
// computed index is a read of every element of its array and writes none.
//
// One scan of the instructions that can run keeps of each block only what
// the flow can tell apart: the first access of each scalar in the block (a
// later one finds the scalar assigned, or no better off than the first
// did) and every access of a short array. A scalar whose first access in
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
//
// Positions are instruction indexes in a block: an instruction reads its
// operands before it writes its result, and a jump writes nothing, so a
// read or a way out at or before a write's index comes first.
#include "shared/vornir-cfg/read-before-written.h"
#include "shared/vornir-cfg/dominator-tree.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Every element of an array, where an access names no one element.
constexpr int EVERY_ELEMENT = -1;
// The cell of a name that has none.
constexpr std::uint32_t NO_CELL = UINT32_MAX;
constexpr std::uint32_t NO_WRITE = UINT32_MAX;

class Analysis {
public:
    Analysis(const FlowGraph& graph, std::span<const int> arrayLengths)
        : graph(graph), arrayLengths(arrayLengths) {
        scan();
        giveCells();
        gatherAccesses();
        findUncoveredReads();
    }

    std::vector<NameReadFirst> run() {
        std::vector<NameReadFirst> result;
        for (std::uint32_t name = 0; name < arrayLengths.size(); ++name) {
            if (arrayLengths[name] > MAX_TRACKED_ARRAY) {
                result.push_back({name, WHOLE_ARRAY});
            }
        }
        firstWrite.assign(graph.size(), NO_WRITE);
        seen.assign(graph.size(), 0);
        for (std::uint32_t cell = 0; cell < cellNames.size(); ++cell) {
            if (uncovered[cell] && readBeforeWritten(cell)) {
                result.push_back(cellNames[cell]);
            }
        }
        // Cells are laid out as the scan meets their names, not by name.
        std::sort(result.begin(), result.end(), [](const NameReadFirst& a, const NameReadFirst& b) {
            return std::pair(a.name, a.element) < std::pair(b.name, b.element);
        });
        return result;
    }

private:
    // A read or a write of a name's cells: a scalar's (element 0), one
    // element's or every element's of a short array.
    struct Event {
        bool write;
        std::uint32_t name;
        int element;
        std::uint32_t at;
    };

    int lengthOf(std::uint32_t name) const {
        return name < arrayLengths.size() ? arrayLengths[name] : 0;
    }

    void scan() {
        seenIn.assign(arrayLengths.size(), 0);
        eventStart.reserve(graph.size() + 1);
        for (std::uint32_t block = 0; block < graph.size(); ++block) {
            eventStart.push_back(static_cast<std::uint32_t>(events.size()));
            stamp = block + 1;
            const std::span<const IRInstruction> instructions = graph.blocks()[block].instructions;
            for (std::uint32_t at = 0; at < graph.runningLength(block); ++at) {
                addReads(instructions[at].left, at);
                addReads(instructions[at].right, at);
                addWrite(instructions[at].result, at);
            }
        }
        eventStart.push_back(static_cast<std::uint32_t>(events.size()));
    }

    // Whether this is the block's first access of a scalar; marks it seen.
    bool firstInBlock(std::uint32_t name) {
        if (name >= seenIn.size()) {
            seenIn.resize(name + 1, 0);
        }
        if (seenIn[name] == stamp) {
            return false;
        }
        seenIn[name] = stamp;
        return true;
    }

    // An element reads its index before the element.
    void addReads(const IRRef& operand, std::uint32_t at) {
        if (operand.kind == IRRefKind::Element) {
            addIndexRead(operand, at);
            addRead(operand.number, elementOf(operand), at);
        } else if (operand.kind == IRRefKind::Name) {
            addRead(operand.number, EVERY_ELEMENT, at);
        }
    }

    void addIndexRead(const IRRef& element, std::uint32_t at) {
        if (element.indexKind == IRRefKind::Name) {
            addRead(element.index, EVERY_ELEMENT, at);
        }
    }

    // A read of a name: a scalar, one element of a short array, or all of
    // them.
    void addRead(std::uint32_t name, int element, std::uint32_t at) {
        const int length = lengthOf(name);
        if (length == 0) {
            if (firstInBlock(name)) {
                events.push_back({false, name, 0, at});
            }
        } else if (length <= MAX_TRACKED_ARRAY) {
            events.push_back({false, name, element, at});
        }
    }

    // An element store reads its index and writes its element only at a
    // literal index in range.
    void addWrite(const IRRef& result, std::uint32_t at) {
        if (result.kind == IRRefKind::Element) {
            addIndexRead(result, at);
            const int length = lengthOf(result.number);
            const int element = elementOf(result);
            if (length > 0 && length <= MAX_TRACKED_ARRAY && element != EVERY_ELEMENT) {
                events.push_back({true, result.number, element, at});
            }
        } else if (result.kind == IRRefKind::Name) {
            const int length = lengthOf(result.number);
            if (length == 0) {
                if (firstInBlock(result.number)) {
                    events.push_back({true, result.number, 0, at});
                }
            } else if (length <= MAX_TRACKED_ARRAY) {
                events.push_back({true, result.number, EVERY_ELEMENT, at});
            }
        }
    }

    // The element an index names, if it is a literal in range.
    int elementOf(const IRRef& element) const {
        const int length = lengthOf(element.number);
        if (element.indexKind != IRRefKind::Integer || element.value < 0 ||
            element.value >= length) {
            return EVERY_ELEMENT;
        }
        return static_cast<int>(element.value);
    }

    // A short array's elements get cells, a scalar its cell where some
    // block reads it first: one only ever written first needs none.
    void giveCells() {
        cellOf.assign(seenIn.size(), NO_CELL);
        for (const Event& event : events) {
            if (event.name >= cellOf.size()) {
                cellOf.resize(event.name + 1, NO_CELL);
            }
            const int length = lengthOf(event.name);
            if (cellOf[event.name] != NO_CELL || (length == 0 && event.write)) {
                continue;
            }
            cellOf[event.name] = static_cast<std::uint32_t>(cellNames.size());
            for (int element = 0; element < std::max(length, 1); ++element) {
                cellNames.push_back({event.name, element});
            }
        }
    }

    // The cells an event touches, as visit(cell).
    template <typename Visit>
    void forEachCell(const Event& event, Visit visit) const {
        const std::uint32_t first = cellOf[event.name];
        if (first == NO_CELL) {
            return;
        }
        if (event.element != EVERY_ELEMENT) {
            visit(first + static_cast<std::uint32_t>(event.element));
            return;
        }
        const auto length = static_cast<std::uint32_t>(lengthOf(event.name));
        for (std::uint32_t cell = first; cell < first + length; ++cell) {
            visit(cell);
        }
    }

    // The block's accesses in order, as visit(cell, event).
    template <typename Visit>
    void forEachAccessIn(std::uint32_t block, Visit visit) const {
        for (std::uint32_t at = eventStart[block]; at < eventStart[block + 1]; ++at) {
            forEachCell(events[at], [&](std::uint32_t cell) { visit(cell, events[at]); });
        }
    }

    // Every read and write of each cell, by cell, block after block.
    void gatherAccesses() {
        accessStart.assign(cellNames.size() + 1, 0);
        for (std::uint32_t block = 0; block < graph.size(); ++block) {
            forEachAccessIn(block, [&](std::uint32_t cell, const Event&) { ++accessStart[cell + 1]; });
        }
        for (std::size_t cell = 0; cell < cellNames.size(); ++cell) {
            accessStart[cell + 1] += accessStart[cell];
        }
        accesses.resize(accessStart.back());
        std::vector<std::uint32_t> next(accessStart.begin(), accessStart.end() - 1);
        for (std::uint32_t block = 0; block < graph.size(); ++block) {
            forEachAccessIn(block, [&](std::uint32_t cell, const Event& event) {
                accesses[next[cell]++] = {block, event.at, event.write};
            });
        }
    }

    // The index of the block's first way out; NO_WRITE where it has none.
    std::uint32_t firstLeave(std::uint32_t block) const {
        std::uint32_t first = NO_WRITE;
        for (const FlowEdge& edge : graph.successors(block)) {
            first = std::min(first, edge.at);
        }
        return first;
    }

    // Marks the cells with a read that no write covers, by a walk of the
    // dominator tree that counts, for each cell, the blocks above that
    // write it before their first way out.
    void findUncoveredReads() {
        const DominatorTree tree(graph);
        uncovered.assign(cellNames.size(), false);
        std::vector<std::uint32_t> writers(cellNames.size(), 0);
        std::vector<std::uint32_t> writtenIn(cellNames.size(), FlowGraph::NO_BLOCK);
        const auto countWrites = [&](std::uint32_t block, int by) {
            const std::uint32_t leave = firstLeave(block);
            forEachAccessIn(block, [&](std::uint32_t cell, const Event& event) {
                if (event.write && event.at < leave) {
                    writers[cell] += by;
                }
            });
        };
        tree.walk(
            [&](std::uint32_t block) {
                forEachAccessIn(block, [&](std::uint32_t cell, const Event& event) {
                    if (event.write) {
                        writtenIn[cell] = block;
                    } else if (writtenIn[cell] != block && writers[cell] == 0) {
                        uncovered[cell] = true;
                    }
                });
                countWrites(block, 1);
            },
            [&](std::uint32_t block) { countWrites(block, -1); });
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
        const std::uint32_t cellStamp = cell + 1;
        pending.clear();
        for (const Access& access : cellAccesses) {
            if (!access.write && access.at <= firstWrite[access.block] &&
                seen[access.block] != cellStamp) {
                seen[access.block] = cellStamp;
                pending.push_back(access.block);
            }
        }
        bool reachesEntry = false;
        while (!pending.empty() && !reachesEntry) {
            const std::uint32_t block = pending.back();
            pending.pop_back();
            reachesEntry = block == 0;
            for (const FlowEdge& edge : graph.predecessors(block)) {
                if (edge.at <= firstWrite[edge.block] && seen[edge.block] != cellStamp) {
                    seen[edge.block] = cellStamp;
                    pending.push_back(edge.block);
                }
            }
        }
        for (const Access& access : cellAccesses) {
            firstWrite[access.block] = NO_WRITE;
        }
        return reachesEntry;
    }

    const FlowGraph& graph;
    std::span<const int> arrayLengths;
    // The block being scanned, plus one; by name, the last block, plus
    // one, that accessed the scalar.
    std::uint32_t stamp = 0;
    std::vector<std::uint32_t> seenIn;
    // Every block's events, block after block, from eventStart[block].
    std::vector<Event> events;
    std::vector<std::uint32_t> eventStart;
    // By name: its first cell; by cell: what it stands for.
    std::vector<std::uint32_t> cellOf;
    std::vector<NameReadFirst> cellNames;
    // A cell's read or write: its block and instruction index.
    struct Access {
        std::uint32_t block;
        std::uint32_t at;
        bool write;
    };
    // Each cell's accesses from accessStart[cell].
    std::vector<Access> accesses;
    std::vector<std::uint32_t> accessStart;
    // By cell: whether some read of it in a block the entry reaches is not
    // covered by a write that dominates it.
    std::vector<bool> uncovered;
    // During a cell's walk: by block, the index of the cell's first write
    // in it, and the stamp of the last walk that visited it.
    std::vector<std::uint32_t> firstWrite;
    std::vector<std::uint32_t> seen;
    std::vector<std::uint32_t> pending;
};

} // namespace

std::vector<NameReadFirst> namesReadBeforeWritten(const FlowGraph& graph,
                                                  std::span<const int> arrayLengths) {
    return Analysis(graph, arrayLengths).run();
}
