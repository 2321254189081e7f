#pragma once

#include "shared/vornir-cfg/ir-instruction.h"

#include <string>
#include <vector>

class IRBasicBlock {
public:
    explicit IRBasicBlock(int number) : number(number) {}

    int getNumber() const { return number; }
    const std::vector<IRInstruction>& getInstructions() const { return instructions; }
    // Valid after IRFunction::rebuildCFG.
    const std::vector<int>& getSuccessors() const { return successors; }

    void addInstruction(const std::string& text, bool separated, int line = 0) {
        instructions.emplace_back(text, separated, line);
    }

private:
    friend class IRFunction;

    int number;
    std::vector<IRInstruction> instructions;
    std::vector<int> successors;
};
