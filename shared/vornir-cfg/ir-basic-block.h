#pragma once

#include "shared/vornir-cfg/ir-instruction.h"
#include "shared/vornir-cfg/ir-names.h"

#include <span>
#include <string>
#include <vector>

class IRBasicBlock {
public:
    IRBasicBlock(int number, IRFunctionTables* tables) : number(number), tables(tables) {}

    int getNumber() const { return number; }
    const std::vector<IRInstruction>& getInstructions() const { return instructions; }
    // The instructions in place, for the analyses that mark them; what they
    // do and what they name stays as it is.
    std::span<IRInstruction> instructionsToMark() { return instructions; }
    // Valid after IRFunction::rebuildCFG.
    const std::vector<int>& getSuccessors() const { return successors; }

    // One of this block's instructions as IR text.
    std::string instructionText(const IRInstruction& instruction) const {
        return ::instructionText(*tables, instruction);
    }

    // A call's callee, as spelled.
    std::string_view calleeOf(const IRInstruction& call) const {
        return tables->spellings[call.callee];
    }
    const IRSpellings& spellings() const { return tables->spellings; }

    void addInstruction(const IRInstruction& instruction) { instructions.push_back(instruction); }
    // Reads an instruction text into the block, its names and spellings into
    // the function's tables: for tests and fixtures, which write IR as text.
    // Throws std::runtime_error for a text that is no instruction.
    void addInstruction(const std::string& text, bool separated, int line = 0);

private:
    friend class IRFunction;

    int number;
    // The function's tables, which outlive the block.
    IRFunctionTables* tables;
    std::vector<IRInstruction> instructions;
    std::vector<int> successors;
};
