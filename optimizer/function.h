#pragma once

// The optimizer's view of one function: its blocks in fall-through order,
// each instruction already read into its structured form. The passes edit
// this and the result is written back as IR text.
#include "optimizer/textArena.h"
#include "shared/vornir-cfg/ir-program.h"
#include "shared/vornir-cfg/ir-structured.h"

#include <string>
#include <vector>

namespace Optimizer {

struct Instruction {
    StructuredInstruction code;
    // The dump's empty line before this instruction (after the parameters).
    bool separated = false;
    // Set by a pass that drops the instruction; removeMarked compacts.
    bool removed = false;
};

struct Block {
    int number = 0;
    std::vector<Instruction> instructions;
};

struct Function {
    std::string name;
    std::vector<Block> blocks;
    // Each distinct name is numbered once, as the function is read, from 0
    // up: every name operand and element array carries its number in its
    // slot, so the passes keep what they know of names in vectors indexed by
    // it and compare names without their text. A pass that writes a name
    // into an operand copies an operand of that name, number and all.
    std::size_t nameCount = 0;
    // The operands view the IR function's names and spellings (see
    // readFunction) or these.
    TextArena texts;
    // Set once its self calls have been inlined: a copy is made only once.
    bool selfInlined = false;
    // Read from the compiler's model, which types every name and operand;
    // IR text read for tests has no types.
    bool typed = false;
};

// Runs a block-local pass on every block; true if it changed any. Every
// block is visited, changed or not.
template <typename BlockPass>
bool changeEachBlock(Function& function, BlockPass pass) {
    bool changed = false;
    for (Block& block : function.blocks) {
        changed = pass(block) || changed;
    }
    return changed;
}

// The operands view the IR function's names and spellings, which must
// outlive the result.
Function readFunction(const IRFunction& function);
// One more than the largest block number: the size of a table indexed by
// block number.
std::size_t blockNumberBound(const Function& function);

// Sets every name's number and the count, whatever the slots held.
void numberNames(Function& function);
// Appends the function to `program`.
void writeFunction(const Function& function, IRProgram& program);
// Function text in the dump's layout: "B1:" lines and one instruction a line;
// an empty line before an instruction marks it separated; the function
// keeps its own copy of each line. For tests.
Function parseFunction(const std::string& name, const std::string& text);
std::string functionText(const Function& function);

// Drops the instructions marked removed; an empty line before a dropped
// instruction moves to the next one kept in its block.
void removeMarked(Block& block);

} // namespace Optimizer
