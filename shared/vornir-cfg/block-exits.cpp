#include "shared/vornir-cfg/block-exits.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// "goto" and "call" may name variables, but neither "goto B..." nor
// "call exit, ..." is an assignment to one; "return" is a word of the source
// language, but "returned = 1" assigns a variable that starts with it.
bool isJump(std::string_view text) { return startsWith(text, "goto B"); }
bool isConditionalJump(std::string_view text) {
    return startsWith(text, "if ") && text.find("goto B") != std::string_view::npos;
}
bool isReturnOrExit(std::string_view text) {
    return text == "return" || startsWith(text, "return ") || startsWith(text, "call exit,");
}

// The number after the last "goto B": a condition may be a string literal
// that holds the words too.
int jumpTarget(const std::string& instruction) {
    const std::string_view marker = "goto B";
    const std::string::size_type at = instruction.rfind(marker);
    const std::string digits = instruction.substr(at + marker.size());
    if (digits.empty() || digits[0] < '0' || digits[0] > '9') {
        throw std::runtime_error("branch instruction has no target: " + instruction);
    }
    try {
        return std::stoi(digits);
    } catch (const std::out_of_range&) {
        throw std::runtime_error("branch instruction has no target: " + instruction);
    }
}

BlockExit& exitTo(std::vector<BlockExit>& exits, int target) {
    auto found = std::find_if(exits.begin(), exits.end(),
                              [target](const BlockExit& exit) { return exit.target == target; });
    return found != exits.end() ? *found : exits.emplace_back(BlockExit{target});
}

} // namespace

std::vector<BlockExit> blockExits(const std::vector<IRInstruction>& instructions,
                                  std::optional<int> next) {
    std::vector<BlockExit> exits;
    for (const IRInstruction& instruction : instructions) {
        const std::string& text = instruction.getText();
        if (isReturnOrExit(text)) {
            return exits;
        }
        if (isJump(text)) {
            exitTo(exits, jumpTarget(text));
            return exits;
        }
        if (isConditionalJump(text)) {
            exitTo(exits, jumpTarget(text)).taken = true;
        }
    }
    if (next) {
        exitTo(exits, *next).fallsThrough = true;
    }
    return exits;
}
