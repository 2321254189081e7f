#include "shared/vornir-cfg/ir-program.h"

#include "shared/vornir-cfg/block-exits.h"

#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>

IRBasicBlock& IRFunction::addBlock(int number) {
    if (!numbers.insert(number).second) {
        throw std::runtime_error("duplicate IR basic block B" + std::to_string(number));
    }
    return blocks.emplace_back(number);
}

void IRFunction::rebuildCFG() {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        IRBasicBlock& block = blocks[i];
        const std::optional<int> next =
            i + 1 < blocks.size() ? std::optional<int>(blocks[i + 1].getNumber()) : std::nullopt;
        block.successors.clear();
        for (const BlockExit& exit : blockExits(block.instructions, next)) {
            block.successors.push_back(exit.target);
        }
    }
}

void IRProgram::print(std::ostream& out) const {
    for (std::size_t f = 0; f < functions.size(); ++f) {
        const IRFunction& function = functions[f];
        out << function.getName() << ":\n";
        const auto& blocks = function.getBlocks();
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            if (b > 0) {
                out << '\n';
            }
            out << 'B' << blocks[b].getNumber() << ":\n";
            for (const IRInstruction& instruction : blocks[b].getInstructions()) {
                if (instruction.isSeparated()) {
                    out << '\n';
                }
                out << "    " << instruction.getText() << '\n';
            }
        }
        if (f + 1 < functions.size()) {
            out << '\n';
        }
    }
    if (!functions.empty()) {
        out << '\n';
    }
}

std::string IRProgram::toString() const {
    std::ostringstream text;
    print(text);
    return text.str();
}
