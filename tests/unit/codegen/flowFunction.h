#pragma once

// A small IR function read as the back end reads it, for the analyses that
// work on blocks of structured instructions.
#include "codegen/definiteAssignment.h"

#include <map>
#include <string>
#include <vector>

struct FlowBlockText {
    int number;
    std::vector<std::string> instructions;
};

// A small IR function read as the back end reads it, each name given the
// next slot; `arrays` names the arrays and their lengths.
class FlowFunction {
public:
    FlowFunction(const std::vector<FlowBlockText>& texts,
                 const std::map<std::string, int>& arrays = {})
        : source(texts), arrays(arrays.begin(), arrays.end()) {
        for (const FlowBlockText& text : source) {
            for (const std::string& instruction : text.instructions) {
                StructuredInstruction read = readInstruction(instruction);
                resolve(read.destination);
                resolve(read.left);
                resolve(read.right);
                instructions.push_back(std::move(read));
            }
        }
        std::size_t at = 0;
        for (const FlowBlockText& text : texts) {
            blocks.push_back(
                {text.number, std::span(instructions).subspan(at, text.instructions.size())});
            at += text.instructions.size();
        }
    }

    const std::vector<FlowBlock>& flowBlocks() const { return blocks; }
    const std::vector<std::string>& slotNames() const { return names; }
    const std::vector<int>& arrayLengths() const { return lengths; }
    std::uint32_t slotNamed(const std::string& name) const {
        for (std::size_t slot = 0; slot < names.size(); ++slot) {
            if (names[slot] == name) {
                return static_cast<std::uint32_t>(slot);
            }
        }
        return UINT32_MAX;
    }

private:
    void resolve(IROperand& operand) {
        if (operand.kind == IROperandKind::Name && !operand.text.empty()) {
            operand.slot = slotOf(operand.text);
        } else if (operand.kind == IROperandKind::Element) {
            operand.slot = slotOf(operand.arrayName);
            if (operand.index.kind == IROperandKind::Name && !operand.index.text.empty()) {
                operand.index.slot = slotOf(operand.index.text);
            }
        }
    }

    std::uint32_t slotOf(std::string_view name) {
        for (std::size_t slot = 0; slot < names.size(); ++slot) {
            if (names[slot] == name) {
                return static_cast<std::uint32_t>(slot);
            }
        }
        names.emplace_back(name);
        const auto array = arrays.find(name);
        lengths.push_back(array == arrays.end() ? 0 : array->second);
        return static_cast<std::uint32_t>(names.size() - 1);
    }

    // The instructions view their texts: this copy stays as long as they do.
    std::vector<FlowBlockText> source;
    std::map<std::string, int, std::less<>> arrays;
    std::vector<StructuredInstruction> instructions;
    std::vector<FlowBlock> blocks;
    std::vector<std::string> names;
    std::vector<int> lengths;
};
