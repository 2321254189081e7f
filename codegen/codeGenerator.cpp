// Module and function emission: the order of the whole assembly module, and
// each function's parts in order (codegen/functionFrame.h writes the code
// around its blocks).
#include "codegen/codeGenerator.h"

#include "codegen/definiteAssignment.h"

#include <algorithm>
#include <filesystem>

CodeGenerator::CodeGenerator(const SymbolTable& symbolTable)
    : symbolTable(symbolTable) {}

// .text, every function, the read-only pools, the source tables, then the
// note that marks the stack as not executable.
void CodeGenerator::generate(const IRProgram& program, std::ostream& output) {
    writer.start(output);
    // Whatever was written before a failure still reaches the stream.
    struct FlushOnExit {
        AssemblyWriter& writer;
        ~FlushOnExit() { writer.flush(); }
    } flushOnExit{writer};
    pools.clear();
    lines.clear();
    debugFunctions.clear();
    writer.write("\t.text\n");
    definedFunctions.clear();
    for (const IRFunction& function : program.getFunctions()) {
        definedFunctions.insert(function.getName());
    }
    if (debugInfo) {
        writer.line({".file 1 \"", escapeAssemblyString(sourceName), "\""});
        writer.placeLabel(TEXT_START_LABEL);
    }
    for (const IRFunction& function : program.getFunctions()) {
        emitFunction(function);
    }
    if (debugInfo) {
        writer.placeLabel(TEXT_END_LABEL);
    }
    pools.write(writer);
    lines.writeTables(writer, sourceName);
    if (debugInfo) {
        std::error_code error;
        const std::filesystem::path directory = std::filesystem::current_path(error);
        writer.write(debugInfoSections(sourceName, directory.string(), debugFunctions));
    }
    writer.write("\t.section .note.GNU-stack,\"\",@progbits\n");
}

// Every instruction of the function in its structured form, whose texts
// view the function's names and spellings.
void CodeGenerator::readFunction(const IRFunction& function, FunctionContext& context) {
    // Exactly as many as the function has: a structured instruction is
    // large, and a grown vector's spare room would double the peak memory
    // of a long function.
    std::size_t count = 0;
    for (const IRBasicBlock& irBlock : function.getBlocks()) {
        count += irBlock.getInstructions().size();
    }
    instructions.clear();
    instructions.shrink_to_fit();
    instructions.resize(count);
    if (optimize) {
        context.indexesInRange.assign(count, 0);
    }
    std::size_t at = 0;
    for (const IRBasicBlock& irBlock : function.getBlocks()) {
        Block& block = context.blocks.emplace_back();
        block.number = irBlock.getNumber();
        block.begin = at;
        for (const IRInstruction& instruction : irBlock.getInstructions()) {
            if (optimize) {
                readMarks(instruction, at, context);
            }
            structuredInstruction(function.getTables(), instruction, instructions[at++]);
        }
        block.end = at;
    }
}

namespace {

void placeOperand(const IRRef& ref, IROperand& operand, const FramePlan& frame,
                  LiteralPools& pools) {
    switch (ref.kind) {
    case IRRefKind::Name:
        operand.slot = frame.nameSlot(ref.number);
        break;
    case IRRefKind::Element:
        operand.slot = frame.nameSlot(ref.number);
        if (ref.indexKind == IRRefKind::Name) {
            operand.index.slot = frame.nameSlot(ref.index);
        }
        break;
    case IRRefKind::String:
        operand.poolNumber = pools.internString(operand.text);
        break;
    default:
        break;
    }
}

} // namespace

// Each operand takes the slot of its name (an element its array's, its
// index its own); the string pool numbers the literals in the order the
// instructions hold them.
void CodeGenerator::placeOperands(const IRFunction& function, FunctionContext& context) {
    std::size_t at = 0;
    for (const IRBasicBlock& block : function.getBlocks()) {
        for (const IRInstruction& instruction : block.getInstructions()) {
            StructuredInstruction& placed = instructions[at++];
            placeOperand(instruction.result, placed.destination, context.frame, pools);
            placeOperand(instruction.left, placed.left, context.frame, pools);
            placeOperand(instruction.right, placed.right, context.frame, pools);
        }
    }
}

// What a failure leaves of the function's code is still written out, as the
// code before it is.
void CodeGenerator::emitFunction(const IRFunction& function) {
    FunctionContext context;
    context.name = function.getName();
    context.function = &function;
    code.clear();
    try {
        readFunction(function, context);
        context.frame = FramePlan(function, symbolTable);
        placeOperands(function, context);
        ValueMovement movement(*this, context);
        struct Unset {
            ValueMovement*& moves;
            ~Unset() { moves = nullptr; }
        } unset{moves};
        moves = &movement;
        if (optimize) {
            emitOptimizedFunction(context);
        } else {
            emitPlainFunction(context);
        }
    } catch (...) {
        writeFunction(context);
        throw;
    }
    writeFunction(context);
}

// Every value in its slot, and one epilogue that each return jumps to.
void CodeGenerator::emitPlainFunction(FunctionContext& context) {
    frameCode.start(context.frame.frameSize(), true, true, {});
    frameCode.writeHeader(context.name == "main", false, functionLine(context));
    // Without slots nothing is read first.
    frameCode.writePlainPrologue(context.frame, context.frame.frameSize() != 0
                                                    ? slotsReadFirst(context)
                                                    : std::vector<ReadFirst>());
    for (const Block& block : context.blocks) {
        emitLabel(label(LabelKind::Block, block.number));
        for (std::size_t at = block.begin; at < block.end; ++at) {
            lines.note(instructions[at]);
            emitInstruction(instructions[at], context);
        }
    }
    emitFallOffResult(context);
    emitLabel(label(LabelKind::Return));
    frameCode.writePlainEpilogue();
    moves->emitIndexErrorExits();
    emitFrameEnd(context);
    emit(Opcode::Size, label(LabelKind::Function));
}

// The end of the function's code, which its DWARF description records.
void CodeGenerator::emitFrameEnd(const FunctionContext& context) {
    if (!debugInfo) {
        return;
    }
    frameInfo.end();
    emitLabel(label(LabelKind::FunctionEnd));
    std::vector<DescribedSlot> slots;
    slots.reserve(context.frame.size());
    for (std::size_t slot = 0; slot < context.frame.size(); ++slot) {
        const bool inRegister =
            !context.registers.empty() && context.registers[slot] != Register::None;
        slots.push_back({context.frame[slot].name, context.frame[slot].offset, inRegister});
    }
    debugFunctions.push_back(describeFunction(symbolTable, context.name, slots,
                                              frameCode.slotsThroughFramePointer(),
                                              ".L" + context.name + "_end"));
}

// A blank line, then the code: its slots where frame planning (and with -O
// frame packing) put them.
void CodeGenerator::writeFunction(const FunctionContext& context) {
    if (code.empty()) {
        return;
    }
    slotOffsets.clear();
    for (const FrameSlot& slot : context.frame.slots()) {
        slotOffsets.push_back(slot.offset);
    }
    writer.write("\n");
    writer.emit(code, EmittedFunction{context.name, slotOffsets});
    code.clear();
}

std::vector<FlowBlock> CodeGenerator::flowBlocks(const FunctionContext& context) const {
    std::vector<FlowBlock> blocks;
    blocks.reserve(context.blocks.size());
    for (const Block& block : context.blocks) {
        blocks.push_back({block.number, std::span(instructions).subspan(
                                            block.begin, block.end - block.begin)});
    }
    return blocks;
}

std::vector<int> CodeGenerator::arrayLengths(const FunctionContext& context) {
    std::vector<int> lengths;
    lengths.reserve(context.frame.size());
    for (const FrameSlot& slot : context.frame.slots()) {
        lengths.push_back(slot.arrayLength);
    }
    return lengths;
}

std::vector<ReadFirst> CodeGenerator::slotsReadFirst(const FunctionContext& context) const {
    return slotsReadBeforeWritten(*context.function, context.frame);
}

// A function with a result that can reach the end of its last block falls
// into the epilogue; it then returns zero (the empty string for a string)
// rather than whatever the registers held. After a jump or a return as the
// last instruction, control cannot get there.
void CodeGenerator::emitFallOffResult(const FunctionContext& context) {
    const Symbol* function = symbolTable.lookup(context.name, context.name, 0);
    if (!function || function->getType() == "void") {
        return;
    }
    if (!instructions.empty() && !context.blocks.empty() &&
        context.blocks.back().end > context.blocks.back().begin) {
        const IRForm last = instructions.back().form;
        if (last == IRForm::Jump || last == IRForm::Return || last == IRForm::ReturnValue) {
            return;
        }
    }
    emit(Opcode::Xorl, reg(Register::Rax, Width::Long), reg(Register::Rax, Width::Long));
    emit(Opcode::Pxor, reg(Register::Xmm0), reg(Register::Xmm0));
}

int CodeGenerator::functionLine(const FunctionContext& context) const {
    const Symbol* function = symbolTable.lookup(context.name, context.name, 0);
    return function ? function->getLine() : 0;
}
