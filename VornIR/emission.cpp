// Handing out block numbers and temporaries, starting blocks and appending
// instructions: every instruction of the lowering goes through emit.
#include "VornIR/VornIR.h"
#include "VornIR/internalError.h"

// Numbers are handed out before their blocks start, so a layout can jump
// forward to a block that does not exist yet.
int VornIR::newBlock() {
    return ++blockCounter;
}

// Blocks join the function in the order they are started; that order, not the
// numeric one, is the fall-through order.
void VornIR::emitLabel(int number) {
    if (!currentFunction) {
        internalError("IR block emitted outside a function");
    }
    currentBlock = &currentFunction->addBlock(number);
    separateNextInstruction = false;
}

void VornIR::emit(const std::string& instruction) {
    if (!currentBlock) {
        internalError("IR instruction emitted outside a basic block");
    }
    currentBlock->addInstruction(instruction, separateNextInstruction, currentLine);
    separateNextInstruction = false;
}

// Sets the parameter lines apart from the body in the dump; only meaningful
// when the next instruction lands in the same, non-empty block.
void VornIR::separateInstructions() {
    separateNextInstruction = currentBlock && !currentBlock->getInstructions().empty();
}

VornIR::SourceLine::SourceLine(VornIR& lowering, const Node* node)
    : lowering(lowering), saved(lowering.currentLine) {
    lowering.currentLine = node->getLine();
}

VornIR::SourceLine::~SourceLine() {
    lowering.currentLine = saved;
}

std::string VornIR::newTemporary() {
    return "_t" + std::to_string(temporaryCounter++);
}

std::string VornIR::updateOperator(const std::string& kind) {
    return kind.find("Increment") != std::string::npos ? "+" : "-";
}
