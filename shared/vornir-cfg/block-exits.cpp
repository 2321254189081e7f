/*
 * Scans a block's instructions in order and gathers one exit per target number, stopping at the
 * instruction that ends the block. The fall-through is added only if the scan runs off the end and
 * there is a next block.
 */
#include "shared/vornir-cfg/block-exits.h"

#include <algorithm>

namespace {

// exit() ends the program; only the call without a result is the exit
// statement's.
bool endsProgram(const IRInstruction& instruction, const IRSpellings& spellings,
                 ExitCall exitCall) {
    // A call that keeps its result, such as x = exit(1), does not match and the scan goes on.
    return exitCall == ExitCall::EndsBlock && instruction.operation == IROperation::Call &&
           instruction.result.kind == IRRefKind::None && spellings[instruction.callee] == "exit";
}

bool endsBlock(const IRInstruction& instruction, const IRSpellings& spellings,
               ExitCall exitCall) {
    return instruction.operation == IROperation::Return ||
           instruction.operation == IROperation::Jump ||
           endsProgram(instruction, spellings, exitCall);
}

BlockExit& exitTo(std::vector<BlockExit>& exits, int target, std::uint32_t at) {
    auto found = std::find_if(exits.begin(), exits.end(),
                              [target](const BlockExit& exit) { return exit.target == target; });
    // A known target keeps its first index. The reference lasts only until the next exit is added,
    // which may move the list.
    return found != exits.end() ? *found : exits.emplace_back(BlockExit{target, false, false, at});
}

} // namespace

std::vector<BlockExit> blockExits(const IRBasicBlock& block, std::optional<int> next) {
    std::vector<BlockExit> exits;
    blockExits(block.getInstructions(), next, block.spellings(), ExitCall::EndsBlock, exits);
    return exits;
}

std::uint32_t blockExits(std::span<const IRInstruction> instructions, std::optional<int> next,
                         const IRSpellings& spellings, ExitCall exitCall,
                         std::vector<BlockExit>& exits) {
    exits.clear();
    for (std::uint32_t at = 0; at < instructions.size(); ++at) {
        const IRInstruction& instruction = instructions[at];
        if (instruction.operation == IROperation::Jump) {
            exitTo(exits, instruction.target, at);
        } else if (instruction.operation == IROperation::ConditionalJump) {
            // A conditional jump to 5 at index 0 and a goto 5 at index 1 give one exit: target 5,
            // taken, at 0.
            exitTo(exits, instruction.target, at).taken = true;
        }
        if (endsBlock(instruction, spellings, exitCall)) {
            return at + 1;
        }
    }
    const auto length = static_cast<std::uint32_t>(instructions.size());
    if (next) {
        // If a conditional jump already leads to the next block, its exit gains this flag and
        // keeps the jump's index.
        exitTo(exits, *next, length).fallsThrough = true;
    }
    return length;
}
