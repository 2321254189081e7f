#pragma once

// A small function written as IR text and read through the text reader,
// for the tests of the flow analyses.
#include "shared/vornir-cfg/flow-graph.h"
#include "shared/vornir-cfg/ir-function.h"

#include <string>
#include <vector>

struct BlockText {
    int number;
    std::vector<std::string> instructions;
};

inline IRFunction functionOf(const std::vector<BlockText>& texts) {
    IRFunction function("f");
    for (const BlockText& text : texts) {
        IRBasicBlock& block = function.addBlock(text.number);
        for (const std::string& instruction : text.instructions) {
            block.addInstruction(instruction, false);
        }
    }
    return function;
}

// A name's number in the function's table.
inline std::uint32_t nameNumber(IRFunction& function, const std::string& spelling) {
    return function.names().number(spelling, IRNameKind::Local, IRValueType::None);
}
