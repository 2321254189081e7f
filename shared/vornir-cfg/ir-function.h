#pragma once

#include "shared/vornir-cfg/ir-basic-block.h"
#include "shared/vornir-cfg/ir-names.h"

#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

// A named list of basic blocks; the list order is also the fall-through
// order. The function owns the names and spellings its instructions refer
// to.
class IRFunction {
public:
    explicit IRFunction(std::string name)
        : name(std::move(name)), tables(std::make_unique<IRFunctionTables>()) {}
    IRFunction(const IRFunction& other);
    IRFunction& operator=(const IRFunction& other);
    IRFunction(IRFunction&&) = default;
    IRFunction& operator=(IRFunction&&) = default;

    const std::string& getName() const { return name; }
    const std::vector<IRBasicBlock>& getBlocks() const { return blocks; }
    // The blocks in place, for the analyses that mark their instructions.
    std::span<IRBasicBlock> blocksToMark() { return blocks; }
    IRNameTable& names() { return tables->names; }
    const IRNameTable& names() const { return tables->names; }
    IRSpellings& spellings() { return tables->spellings; }
    const IRSpellings& spellings() const { return tables->spellings; }

    // The reference stays valid only until the next addBlock on this function.
    IRBasicBlock& addBlock(int number);
    void rebuildCFG();

    // An instruction of this function as IR text, as the dump shows it.
    std::string instructionText(const IRInstruction& instruction) const {
        return ::instructionText(*tables, instruction);
    }
    std::string_view operandText(const IRRef& operand) const {
        return ::operandText(*tables, operand);
    }
    const IRFunctionTables& getTables() const { return *tables; }
    IRFunctionTables& getTables() { return *tables; }

private:
    std::string name;
    std::unique_ptr<IRFunctionTables> tables;
    std::vector<IRBasicBlock> blocks;
    // The numbers in blocks, so a duplicate is found without a walk over them.
    std::unordered_set<int> numbers;
};
