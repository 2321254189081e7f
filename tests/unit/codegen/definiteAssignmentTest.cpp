// The names some path reads first, as the slots frame planning gave them.
#include "codegen/definiteAssignment.h"
#include "shared/functionText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(DefiniteAssignment, GivesWhatIsReadFirstByTheSlotsOfItsNames) {
    const IRFunction function = functionOf({{1, {"if c goto B3"}},
                                            {2, {"x = 1", "goto B4"}},
                                            {3, {"arg 1", "call exit, 1", "_t0 = a[1]"}},
                                            {4, {"_t1 = big[0]", "return x"}}});
    // Slots in another order than the names' numbers.
    const std::map<std::string_view, std::uint32_t> slotOf = {
        {"x", 0}, {"a", 1}, {"big", 2}, {"c", 3}, {"_t0", 4}, {"_t1", 5}};
    const std::vector<int> arrayLengths = {0, 3, MAX_TRACKED_ARRAY + 1, 0, 0, 0};
    std::vector<StructuredInstruction> instructions;
    for (const IRBasicBlock& block : function.getBlocks()) {
        for (const IRInstruction& instruction : block.getInstructions()) {
            StructuredInstruction& structured = instructions.emplace_back();
            structuredInstruction(function.getTables(), instruction, structured);
            for (IROperand* operand : {&structured.destination, &structured.left}) {
                if (const auto found = slotOf.find(operand->slotName()); found != slotOf.end()) {
                    operand->slot = found->second;
                }
            }
        }
    }
    std::vector<std::pair<std::uint32_t, int>> found;
    for (const ReadFirst& read : slotsReadBeforeWritten(function, instructions, arrayLengths)) {
        found.emplace_back(read.slot, read.element);
    }
    // The back end lets a block run on after a call of exit: x is read
    // first on the way through B3.
    EXPECT_EQ(found, (std::vector<std::pair<std::uint32_t, int>>{
                         {0, 0}, {1, 1}, {2, WHOLE_ARRAY}, {3, 0}}));
}

} // namespace
