// The names some path reads first, as the slots the frame plan gives them.
#include "codegen/definiteAssignment.h"
#include "codegenFixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using DefiniteAssignment = CodegenTest;

TEST_F(DefiniteAssignment, GivesWhatIsReadFirstByTheSlotsOfItsNames) {
    declareFunction("f", "void");
    declareVariable("f", "x", "int");
    declareVariable("f", "c", "boolean");
    declareArray("f", "a", "int", 3);
    declareArray("f", "big", "int", MAX_TRACKED_ARRAY + 1);
    addFunction("f", {{1, {"_t1 = big[0]", "if c goto B3"}},
                      {2, {"x = 1", "goto B4"}},
                      {3, {"arg 1", "call exit, 1", "_t0 = a[1]"}},
                      {4, {"return x"}}});
    const IRFunction& function = program.getFunctions()[0];
    const FramePlan frame(function, symbols);
    const auto slotOf = [&](std::string_view name) {
        return *frame.nameSlot(*function.names().find(name));
    };
    std::vector<std::pair<std::uint32_t, int>> expected = {
        {slotOf("x"), 0}, {slotOf("c"), 0}, {slotOf("a"), 1}, {slotOf("big"), WHOLE_ARRAY}};
    std::sort(expected.begin(), expected.end());
    std::vector<std::pair<std::uint32_t, int>> found;
    for (const ReadFirst& read : slotsReadBeforeWritten(function, frame)) {
        found.emplace_back(read.slot, read.element);
    }
    // The back end lets a block run on after a call of exit: x is read
    // first on the way through B3.
    EXPECT_EQ(found, expected);
}

} // namespace
