#include "shared/vornir-cfg/ir-program.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

int branchTarget(const std::string& instruction) {
    const std::string marker = "goto B";
    std::string::size_type at = instruction.rfind(marker);
    if (at == std::string::npos) {
        throw std::runtime_error("branch instruction has no target: " + instruction);
    }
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

void addSuccessor(std::vector<int>& successors, int number) {
    if (std::find(successors.begin(), successors.end(), number) == successors.end()) {
        successors.push_back(number);
    }
}

} // namespace

IRBasicBlock& IRFunction::addBlock(int number) {
    if (!numbers.insert(number).second) {
        throw std::runtime_error("duplicate IR basic block B" + std::to_string(number));
    }
    return blocks.emplace_back(number);
}

void IRFunction::rebuildCFG() {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        IRBasicBlock& block = blocks[i];
        block.successors.clear();
        const bool hasNext = i + 1 < blocks.size();
        if (block.instructions.empty()) {
            if (hasNext) {
                addSuccessor(block.successors, blocks[i + 1].getNumber());
            }
            continue;
        }
        const std::string& last = block.instructions.back().getText();
        if (startsWith(last, "return") || startsWith(last, "call exit,")) {
            continue;
        }
        if (startsWith(last, "goto B")) {
            addSuccessor(block.successors, branchTarget(last));
            continue;
        }
        if (startsWith(last, "if ") && last.find("goto B") != std::string::npos) {
            addSuccessor(block.successors, branchTarget(last));
        }
        if (hasNext) {
            addSuccessor(block.successors, blocks[i + 1].getNumber());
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
