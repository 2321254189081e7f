// The names some path reads before writing, as slots: each name's slot is
// the one frame planning gave the operands that name it.
#include "codegen/definiteAssignment.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::uint32_t NO_SLOT = UINT32_MAX;

// By name number: its slot, NO_SLOT for a name no operand gave one.
std::vector<std::uint32_t> slotsOfNames(const IRFunction& function,
                                        std::span<const StructuredInstruction> instructions) {
    std::vector<std::uint32_t> slots(function.names().size(), NO_SLOT);
    const auto give = [&slots](std::uint32_t name, const std::optional<std::uint32_t>& slot) {
        if (name >= slots.size()) {
            slots.resize(name + 1, NO_SLOT);
        }
        if (slot) {
            slots[name] = *slot;
        }
    };
    const auto note = [&give](const IRRef& ref, const IROperand& operand) {
        if (ref.kind == IRRefKind::Name || ref.kind == IRRefKind::Element) {
            give(ref.number, operand.slot);
        }
        if (ref.kind == IRRefKind::Element && ref.indexKind == IRRefKind::Name) {
            give(ref.index, operand.index.slot);
        }
    };
    std::size_t at = 0;
    for (const IRBasicBlock& block : function.getBlocks()) {
        for (const IRInstruction& instruction : block.getInstructions()) {
            const StructuredInstruction& structured = instructions[at++];
            note(instruction.result, structured.destination);
            note(instruction.left, structured.left);
            note(instruction.right, structured.right);
        }
    }
    return slots;
}

} // namespace

std::vector<ReadFirst> slotsReadBeforeWritten(const IRFunction& function,
                                              std::span<const StructuredInstruction> instructions,
                                              const std::vector<int>& arrayLengths) {
    const std::vector<std::uint32_t> slotOf = slotsOfNames(function, instructions);
    std::vector<int> lengths(slotOf.size(), 0);
    for (std::size_t name = 0; name < slotOf.size(); ++name) {
        if (slotOf[name] != NO_SLOT) {
            lengths[name] = arrayLengths[slotOf[name]];
        }
    }
    // Every long array is zeroed whole, even one that only a word of the IR
    // an instruction spells (a declared `goto`) gave its slot.
    std::vector<ReadFirst> result;
    for (std::size_t slot = 0; slot < arrayLengths.size(); ++slot) {
        if (arrayLengths[slot] > MAX_TRACKED_ARRAY) {
            result.push_back({static_cast<std::uint32_t>(slot), WHOLE_ARRAY});
        }
    }
    const std::vector<BlockSpan> blocks = blockSpans(function);
    const FlowGraph graph(blocks, function.spellings(), ExitCall::RunsOn);
    for (const NameReadFirst& read : namesReadBeforeWritten(graph, lengths)) {
        if (slotOf[read.name] != NO_SLOT && read.element != WHOLE_ARRAY) {
            result.push_back({slotOf[read.name], read.element});
        }
    }
    std::sort(result.begin(), result.end(), [](const ReadFirst& a, const ReadFirst& b) {
        return std::pair(a.slot, a.element) < std::pair(b.slot, b.element);
    });
    return result;
}
