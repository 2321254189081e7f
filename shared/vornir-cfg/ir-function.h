#pragma once

#include "shared/vornir-cfg/ir-basic-block.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

// A named list of basic blocks; the list order is also the fall-through order.
class IRFunction {
public:
    explicit IRFunction(std::string name) : name(std::move(name)) {}

    const std::string& getName() const { return name; }
    const std::vector<IRBasicBlock>& getBlocks() const { return blocks; }

    // The reference stays valid only until the next addBlock on this function.
    IRBasicBlock& addBlock(int number);
    void rebuildCFG();

private:
    std::string name;
    std::vector<IRBasicBlock> blocks;
    // The numbers in blocks, so a duplicate is found without a walk over them.
    std::unordered_set<int> numbers;
};
