#pragma once

// A small function in the IR model, read from text, with the lengths of
// its arrays by name number: what the analyses that mark element accesses
// take.
#include "shared/vornir-cfg/ir-function.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct BlockText {
    int number;
    std::vector<std::string> instructions;
};

class MarkedFunction {
public:
    // `arrays` names the arrays and their lengths.
    MarkedFunction(const std::vector<BlockText>& texts, const std::map<std::string, int>& arrays)
        : texts(texts) {
        for (const BlockText& text : texts) {
            IRBasicBlock& block = function.addBlock(text.number);
            for (const std::string& instruction : text.instructions) {
                block.addInstruction(instruction, false);
            }
        }
        for (std::uint32_t name = 0; name < function.names().size(); ++name) {
            const auto array = arrays.find(function.names()[name].spelling);
            lengths.push_back(array == arrays.end() ? 0 : array->second);
        }
    }

    // The texts of the instructions `marked` holds for, in order.
    std::vector<std::string> textsWhere(
        const std::function<bool(const IRFunction&, const IRInstruction&)>& marked) const {
        std::vector<std::string> found;
        for (std::size_t b = 0; b < texts.size(); ++b) {
            const std::vector<IRInstruction>& instructions =
                function.getBlocks()[b].getInstructions();
            for (std::size_t at = 0; at < instructions.size(); ++at) {
                if (marked(function, instructions[at])) {
                    found.push_back(texts[b].instructions[at]);
                }
            }
        }
        return found;
    }

    IRFunction function{"f"};
    std::vector<int> lengths;

private:
    std::vector<BlockText> texts;
};
