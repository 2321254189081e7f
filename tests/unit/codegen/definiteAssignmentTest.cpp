#include "codegen/definiteAssignment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct BlockText {
    int number;
    std::vector<std::string> instructions;
};

// A small IR function read as the back end reads it, each name given the
// next slot; `arrays` names the arrays and their lengths.
class FlowFunction {
public:
    FlowFunction(const std::vector<BlockText>& texts, const std::map<std::string, int>& arrays = {})
        : arrays(arrays) {
        for (const BlockText& text : texts) {
            for (const std::string& instruction : text.instructions) {
                StructuredInstruction read = readInstruction(instruction);
                resolve(read.destination);
                resolve(read.left);
                resolve(read.right);
                instructions.push_back(std::move(read));
            }
        }
        std::size_t at = 0;
        for (const BlockText& text : texts) {
            blocks.push_back({text.number, std::span(instructions).subspan(
                                               at, text.instructions.size())});
            at += text.instructions.size();
        }
    }

    // The names whose slot (an array: whose element, as name[i]) may be
    // read before it is written.
    std::vector<std::string> readFirst() const {
        std::vector<std::string> found;
        for (const ReadFirst& read : slotsReadBeforeWritten(blocks, lengths)) {
            const std::string& name = names[read.slot];
            found.push_back(read.element == WHOLE_ARRAY ? name + "[*]"
                            : lengths[read.slot] == 0   ? name
                                                        : name + "[" + std::to_string(read.element) + "]");
        }
        return found;
    }

private:
    void resolve(IROperand& operand) {
        if (operand.kind == IROperandKind::Name && !operand.text.empty()) {
            operand.slot = slotOf(operand.text);
        } else if (operand.kind == IROperandKind::Element) {
            operand.slot = slotOf(operand.arrayName);
            resolve(operand.index.front());
        }
    }

    std::uint32_t slotOf(const std::string& name) {
        for (std::size_t slot = 0; slot < names.size(); ++slot) {
            if (names[slot] == name) {
                return static_cast<std::uint32_t>(slot);
            }
        }
        names.push_back(name);
        const auto array = arrays.find(name);
        lengths.push_back(array == arrays.end() ? 0 : array->second);
        return static_cast<std::uint32_t>(names.size() - 1);
    }

    std::map<std::string, int> arrays;
    std::vector<StructuredInstruction> instructions;
    std::vector<FlowBlock> blocks;
    std::vector<std::string> names;
    std::vector<int> lengths;
};

using Names = std::vector<std::string>;

struct FlowCase {
    const char* what;
    std::vector<BlockText> blocks;
    Names readFirst;
};

TEST(DefiniteAssignment, FindsTheSlotsSomePathReadsFirst) {
    const std::vector<FlowCase> cases = {
        {"parameters and temporaries are written first",
         {{1, {"param int n", "_t0 = n + 1", "return _t0"}}},
         {}},
        {"a read of a never-written variable",
         {{1, {"_t0 = x + 1", "return _t0"}}},
         {"x"}},
        {"written on one branch only",
         {{1, {"if c goto B3"}}, {2, {"x = 1"}}, {3, {"return x"}}},
         {"c", "x"}},
        {"written on both branches",
         {{1, {"c = true", "if c goto B3"}}, {2, {"x = 1", "goto B4"}}, {3, {"x = 2"}},
          {4, {"return x"}}},
         {}},
        {"read in a loop condition before the body writes it",
         {{1, {"goto B3"}}, {2, {"x = 1"}}, {3, {"_t0 = x < 3", "if _t0 goto B2"}},
          {4, {"return"}}},
         {"x"}},
        {"code after a jump or a return is not reached from it",
         {{1, {"x = 1", "goto B3", "y = 2"}}, {2, {"return y"}}, {3, {"return x"}}},
         {}},
        {"a jump in the middle of a block is an edge",
         {{1, {"c = true", "if c goto B3", "x = 1"}}, {2, {"goto B4"}}, {3, {"x = 2"}},
          {4, {"y = x", "if c goto B6"}}, {5, {"z = 1"}}, {6, {"return z"}}},
         {"z"}},
        {"a block no path reaches reads nothing",
         {{1, {"return"}}, {2, {"return x"}}},
         {}},
        {"the result of a call and a conversion are writes",
         {{1, {"x = call f, 0", "s = inttostring x", "arg s", "call print, 1"}}},
         {}},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FlowFunction(c.blocks).readFirst(), c.readFirst);
    }
}

TEST(DefiniteAssignment, TracksTheElementsOfShortArrays) {
    const std::vector<FlowCase> cases = {
        {"an initialiser list that writes every element",
         {{1, {"a[0] = 1", "a[1] = 2", "a[2] = 3", "_t0 = a[i]"}}},
         {"i"}},
        {"elements the initialiser leaves out",
         {{1, {"a[0] = 1", "_t0 = a[2]", "i = 0", "_t1 = a[i]"}}},
         {"a[1]", "a[2]"}},
        {"a store at a computed index writes no element",
         {{1, {"i = 1", "a[i] = 5", "_t0 = a[1]"}}},
         {"a[1]"}},
        {"an index is read where the element is stored",
         {{1, {"a[j] = 5"}}},
         {"j"}},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FlowFunction(c.blocks, {{"a", 3}}).readFirst(), c.readFirst);
    }
}

TEST(DefiniteAssignment, LongArraysAreZeroedWhole) {
    const int length = MAX_TRACKED_ARRAY + 1;
    EXPECT_EQ(FlowFunction({{1, {"big[0] = 1", "return"}}}, {{"big", length}}).readFirst(),
              Names{"big[*]"});
}

} // namespace
