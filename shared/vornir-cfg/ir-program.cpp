/*
 * Builds functions block by block, works out which blocks follow which, and writes the whole as
 * text. Each function owns its tables on the heap and its blocks point at them, which is why
 * copying a function has to redirect its blocks. Instructions come in as text, are read and then
 * modelled against those tables, and go back to text when printed. Adding blocks or instructions
 * leaves the successors alone, so rebuildCFG has to run after such changes.
 */
#include "shared/vornir-cfg/ir-program.h"

#include "shared/vornir-cfg/block-exits.h"
#include "shared/vornir-cfg/ir-structured.h"

#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>

IRFunction::IRFunction(const IRFunction& other)
    : name(other.name), tables(std::make_unique<IRFunctionTables>(*other.tables)),
      blocks(other.blocks), numbers(other.numbers) {
    // The copied blocks still point at the other function's tables, which may die first.
    for (IRBasicBlock& block : blocks) {
        block.tables = tables.get();
    }
}

// The copy is made in full before it is moved in, so a copy that throws leaves this function as it
// was. The temporary needs the move assignment: without one the line would call itself.
IRFunction& IRFunction::operator=(const IRFunction& other) {
    if (this != &other) {
        *this = IRFunction(other);
    }
    return *this;
}

IRBasicBlock& IRFunction::addBlock(int number) {
    // Checked before the block is made, so a duplicate throws with `blocks` unchanged.
    if (!numbers.insert(number).second) {
        throw std::runtime_error("duplicate IR basic block B" + std::to_string(number));
    }
    return blocks.emplace_back(number, tables.get());
}

void IRFunction::rebuildCFG() {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        IRBasicBlock& block = blocks[i];
        // The block laid out next, for an exit that names no target; the last block has none.
        const std::optional<int> next =
            i + 1 < blocks.size() ? std::optional<int>(blocks[i + 1].getNumber()) : std::nullopt;
        // Without this a second run would append the same targets again.
        block.successors.clear();
        for (const BlockExit& exit : blockExits(block, next)) {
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
                if (instruction.separated) {
                    out << '\n';
                }
                out << "    " << function.instructionText(instruction) << '\n';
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

void IRBasicBlock::addInstruction(const std::string& text, bool separated, int line) {
    // The structured form only views `text`, and is turned into table numbers before this
    // statement ends. A text that cannot be read throws before anything is appended.
    IRInstruction& instruction =
        instructions.emplace_back(modelInstruction(readInstruction(text), *tables));
    instruction.separated = separated;
    instruction.line = line;
}
