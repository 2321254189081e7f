// The names some path reads before writing, as the slots the frame plan
// gives them.
#include "codegen/definiteAssignment.h"

#include <algorithm>
#include <utility>

std::vector<ReadFirst> slotsReadBeforeWritten(const IRFunction& function, const FramePlan& frame) {
    std::vector<int> lengths(function.names().size(), 0);
    for (std::uint32_t name = 0; name < lengths.size(); ++name) {
        if (const std::optional<std::uint32_t> slot = frame.nameSlot(name)) {
            lengths[name] = frame[*slot].arrayLength;
        }
    }
    // Every long array is zeroed whole, even one that only a word of the IR
    // an instruction spells (a declared `goto`) gave its slot.
    std::vector<ReadFirst> result;
    for (std::uint32_t slot = 0; slot < frame.size(); ++slot) {
        if (frame[slot].arrayLength > MAX_TRACKED_ARRAY) {
            result.push_back({slot, WHOLE_ARRAY});
        }
    }
    const std::vector<BlockSpan> blocks = blockSpans(function);
    const FlowGraph graph(blocks, function.spellings(), ExitCall::RunsOn);
    for (const NameReadFirst& read : namesReadBeforeWritten(graph, lengths)) {
        const std::optional<std::uint32_t> slot = frame.nameSlot(read.name);
        if (slot && read.element != WHOLE_ARRAY) {
            result.push_back({*slot, read.element});
        }
    }
    std::sort(result.begin(), result.end(), [](const ReadFirst& a, const ReadFirst& b) {
        return std::pair(a.slot, a.element) < std::pair(b.slot, b.element);
    });
    return result;
}
