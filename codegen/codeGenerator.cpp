// Module and function emission: the order of the whole assembly module, and
// each function's header, prologue, block labels and epilogue.
#include "codegen/codeGenerator.h"

#include "codegen/definiteAssignment.h"

#include <algorithm>
#include <filesystem>

CodeGenerator::CodeGenerator(const SymbolTable& symbolTable)
    : symbolTable(symbolTable),
      binaryOperatorCode(formatOperators(Operators::binaryOperators())),
      unaryOperatorCode(formatOperators(Operators::unaryOperators())) {}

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
    std::size_t at = 0;
    for (const IRBasicBlock& irBlock : function.getBlocks()) {
        Block& block = context.blocks.emplace_back();
        block.number = irBlock.getNumber();
        block.begin = at;
        for (const IRInstruction& instruction : irBlock.getInstructions()) {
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

// The function's label and what comes before it; then the call-frame and
// line information, if -g asked for them, open.
void CodeGenerator::emitFunctionHeader(const FunctionContext& context) {
    // Only main is seen by the C library's start-up code. Every other
    // function stays local, so one named like a library function (strlen,
    // malloc, write) cannot replace the one the runtime calls.
    if (context.name == "main") {
        emit(Opcode::Globl, label(LabelKind::Function));
    }
    emit(Opcode::TypeFunction, label(LabelKind::Function));
    if (optimize) {
        emitCodeAlignment();
    }
    emitLabel(label(LabelKind::Function));
    frameInfo.start();
    lines.startFunction(functionLine(context));
}

// What a failure leaves of the function's code is still written out, as the
// code before it is.
void CodeGenerator::emitFunction(const IRFunction& function) {
    FunctionContext context;
    context.name = function.getName();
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

// The frame is 16-byte aligned after the prologue and nothing is pushed
// later, so every call is made on an aligned stack.
void CodeGenerator::emitPlainFunction(FunctionContext& context) {
    emitFunctionHeader(context);
    emit(Opcode::Pushq, reg(Register::Rbp));
    frameInfo.pushed();
    emit(Opcode::Movq, reg(Register::Rsp), reg(Register::Rbp));
    frameInfo.set();
    if (context.frame.frameSize() != 0) {
        emit(Opcode::Subq, immediate(context.frame.frameSize()), reg(Register::Rsp));
        emitFrameClearing(context, slotsReadFirst(context));
    }
    for (const Block& block : context.blocks) {
        emitLabel(label(LabelKind::Block, block.number));
        for (std::size_t at = block.begin; at < block.end; ++at) {
            lines.note(instructions[at]);
            emitInstruction(instructions[at], context);
        }
    }
    emitFallOffResult(context);
    emitLabel(label(LabelKind::Return));
    frameInfo.leaving(true);
    emit(Opcode::Leave);
    frameInfo.left(true);
    emit(Opcode::Ret);
    frameInfo.returned(true);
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
                                              context.hasFrame && context.framePointer,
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
    return slotsReadBeforeWritten(flowBlocks(context), arrayLengths(context));
}

// A slot that some path reads before writing starts at zero: a variable
// declared in a branch that did not run, or an array element never stored,
// reads as 0, 0.0, false or the empty string instead of whatever the stack
// held. A few slots are stored one by one, a longer run of adjacent ones in a
// loop. %r10 and %r11 are free here; the argument registers still hold the
// parameters.
void CodeGenerator::emitFrameClearing(const FunctionContext& context,
                                      const std::vector<ReadFirst>& reads) {
    // Runs of 8-byte slots as (offset, count), adjacent runs joined.
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
    for (const ReadFirst& read : reads) {
        const FrameSlot& slot = context.frame[read.slot];
        if (read.element == WHOLE_ARRAY) {
            runs.emplace_back(slot.offset, slot.arrayLength);
        } else {
            runs.emplace_back(slot.offset + std::int64_t{8} * read.element, 1);
        }
    }
    std::sort(runs.begin(), runs.end());
    int loops = 0;
    for (std::size_t start = 0; start < runs.size();) {
        auto [offset, count] = runs[start];
        std::size_t next = start + 1;
        for (; next < runs.size() && runs[next].first == offset + 8 * count; ++next) {
            count += runs[next].second;
        }
        emitClearedRun(offset, count, loops);
        start = next;
    }
}

// `count` adjacent slots from `offset` upward.
void CodeGenerator::emitClearedRun(std::int64_t offset, std::int64_t count, int& loops) {
    constexpr std::int64_t LONGEST_STORES = 4;
    if (count <= LONGEST_STORES) {
        for (std::int64_t i = 0; i < count; ++i) {
            emit(Opcode::Movq, immediate(0), memory(Register::Rbp, offset + 8 * i));
        }
        return;
    }
    const Operand loop = label(LabelKind::ClearLoop, loops);
    ++loops;
    if (optimize) {
        emitWideClearedRun(offset, count, loop);
        return;
    }
    emit(Opcode::Leaq, memory(Register::Rbp, offset), reg(Register::R10));
    emit(Opcode::Movq, immediate(count), reg(Register::R11));
    emitLabel(loop);
    emit(Opcode::Movq, immediate(0), memory(Register::R10));
    emit(Opcode::Addq, immediate(8), reg(Register::R10));
    emit(Opcode::Decq, reg(Register::R11));
    emitConditional(Opcode::Jcc, Condition::NotZero, loop);
}

// With -O a long run is cleared 32 bytes a round through %xmm15, which no
// parameter arrives in and no name holds yet; an odd slot is stored alone.
void CodeGenerator::emitWideClearedRun(std::int64_t offset, std::int64_t count,
                                       const Operand& loop) {
    if (count % 2 != 0) {
        emit(Opcode::Movq, immediate(0), memory(Register::Rbp, offset + 8 * (count - 1)));
    }
    emit(Opcode::Pxor, reg(Register::Xmm15), reg(Register::Xmm15));
    emit(Opcode::Leaq, memory(Register::Rbp, offset), reg(Register::R10));
    emit(Opcode::Movq, immediate(count / 2), reg(Register::R11));
    if (count / 2 % 2 != 0) {
        emit(Opcode::Movups, reg(Register::Xmm15), memory(Register::R10));
        emit(Opcode::Addq, immediate(16), reg(Register::R10));
        emit(Opcode::Decq, reg(Register::R11));
    }
    emitLabel(loop);
    emit(Opcode::Movups, reg(Register::Xmm15), memory(Register::R10));
    emit(Opcode::Movups, reg(Register::Xmm15), memory(Register::R10, 16));
    emit(Opcode::Addq, immediate(32), reg(Register::R10));
    emit(Opcode::Subq, immediate(2), reg(Register::R11));
    emitConditional(Opcode::Jcc, Condition::NotZero, loop);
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
