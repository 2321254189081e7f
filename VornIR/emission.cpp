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

void VornIR::emit(IRInstruction instruction) {
    if (!currentBlock) {
        internalError("IR instruction emitted outside a basic block");
    }
    instruction.separated = separateNextInstruction;
    instruction.line = currentLine;
    currentBlock->addInstruction(instruction);
    separateNextInstruction = false;
}

// destination = source: a store when the destination is an element, a load
// when the source is one.
void VornIR::emitCopy(const IRRef& destination, const IRRef& source) {
    IRInstruction copy;
    copy.operation = destination.kind == IRRefKind::Element ? IROperation::ElementStore
                     : source.kind == IRRefKind::Element    ? IROperation::ElementLoad
                                                            : IROperation::Copy;
    copy.type = destination.type;
    copy.result = destination;
    copy.left = source;
    emit(copy);
}

void VornIR::emitOperation(IROperation operation, const IRRef& result, const IRRef& left,
                           const IRRef& right) {
    IRInstruction instruction;
    instruction.operation = operation;
    instruction.type = result.type;
    instruction.result = result;
    instruction.left = left;
    instruction.right = right;
    emit(instruction);
}

void VornIR::emitJump(int target) {
    IRInstruction jump;
    jump.operation = IROperation::Jump;
    jump.target = target;
    emit(jump);
}

void VornIR::emitConditionalJump(const IRRef& condition, int target) {
    IRInstruction jump;
    jump.operation = IROperation::ConditionalJump;
    jump.left = condition;
    jump.target = target;
    emit(jump);
}

void VornIR::emitCall(const std::string& callee, std::size_t count, const IRRef& result) {
    IRInstruction instruction;
    instruction.operation = IROperation::Call;
    instruction.type = result.type;
    instruction.callee = currentFunction->spellings().number(callee);
    instruction.target = static_cast<int>(count);
    instruction.result = result;
    emit(instruction);
}

void VornIR::emitArgument(const IRRef& value) {
    IRInstruction argument;
    argument.operation = IROperation::Argument;
    argument.left = value;
    emit(argument);
}

void VornIR::emitReturn(const IRRef& value) {
    IRInstruction instruction;
    instruction.operation = IROperation::Return;
    instruction.left = value;
    emit(instruction);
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

IRRef VornIR::newTemporary(const std::string& type) {
    // A temporary is new by its number: the table need not look for it.
    return nameOperand(currentFunction->names().add("_t" + std::to_string(temporaryCounter++),
                                                    IRNameKind::Temporary, typeNamed(type)));
}

IROperation VornIR::updateOperation(NodeKind kind) {
    return kind == NodeKind::PreIncrement || kind == NodeKind::PostIncrement
               ? IROperation::Add
               : IROperation::Subtract;
}
