#include "shared/vornir-cfg/block-exits.h"

#include <algorithm>

namespace {

// exit() ends the program; only the call without a result is the exit
// statement's.
bool endsProgram(const IRBasicBlock& block, const IRInstruction& instruction) {
    return instruction.operation == IROperation::Call &&
           instruction.result.kind == IRRefKind::None &&
           block.calleeOf(instruction) == "exit";
}

BlockExit& exitTo(std::vector<BlockExit>& exits, int target) {
    auto found = std::find_if(exits.begin(), exits.end(),
                              [target](const BlockExit& exit) { return exit.target == target; });
    return found != exits.end() ? *found : exits.emplace_back(BlockExit{target});
}

} // namespace

std::vector<BlockExit> blockExits(const IRBasicBlock& block, std::optional<int> next) {
    std::vector<BlockExit> exits;
    for (const IRInstruction& instruction : block.getInstructions()) {
        if (instruction.operation == IROperation::Return || endsProgram(block, instruction)) {
            return exits;
        }
        if (instruction.operation == IROperation::Jump) {
            exitTo(exits, instruction.target);
            return exits;
        }
        if (instruction.operation == IROperation::ConditionalJump) {
            exitTo(exits, instruction.target).taken = true;
        }
    }
    if (next) {
        exitTo(exits, *next).fallsThrough = true;
    }
    return exits;
}
