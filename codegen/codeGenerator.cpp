// Module and function emission: the order of the whole assembly module, and
// each function's header, prologue, block labels and epilogue.
#include "codegen/codeGenerator.h"

#include "codegen/definiteAssignment.h"

#include <algorithm>
#include <cstring>

namespace {

// Output goes to the stream in pieces of about this size.
constexpr std::size_t FLUSH_SIZE = 1 << 16;

} // namespace

CodeGenerator::CodeGenerator(const SymbolTable& symbolTable)
    : symbolTable(symbolTable),
      binaryOperatorCode(formatOperators(Operators::binaryOperators())),
      unaryOperatorCode(formatOperators(Operators::unaryOperators())),
      pendingOutput(FLUSH_SIZE) {}

// .text, every function, the read-only pools, the source tables, then the
// note that marks the stack as not executable.
void CodeGenerator::generate(const IRProgram& program, std::ostream& output) {
    out = &output;
    // Whatever was written before a failure still reaches the stream.
    struct FlushOnExit {
        CodeGenerator& generator;
        ~FlushOnExit() { generator.flush(); }
    } flushOnExit{*this};
    stringNumbers.clear();
    callees.clear();
    doubleLabels.clear();
    pendingSize = 0;
    trapLines.clear();
    namesSource = false;
    debugFunctions.clear();
    write("\t.text\n");
    definedFunctions.clear();
    for (const IRFunction& function : program.getFunctions()) {
        definedFunctions.insert(function.getName());
    }
    if (debugInfo) {
        emitLine(".file 1 \"", escapeAssemblyString(sourceName), "\"");
        emitLabel(TEXT_START_LABEL);
    }
    for (const IRFunction& function : program.getFunctions()) {
        emitFunction(function);
    }
    if (debugInfo) {
        emitLabel(TEXT_END_LABEL);
    }
    emitReadOnlyData();
    emitSourceTables();
    write("\t.section .note.GNU-stack,\"\",@progbits\n");
}

// Every instruction text of the function, read once.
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
            StructuredInstruction& read = instructions[at++];
            readInstruction(instruction.getText(), read);
            read.line = instruction.getLine();
        }
        block.end = at;
    }
}

// The function's label and what comes before it; then the call-frame and
// line information, if -g asked for them, open.
void CodeGenerator::emitFunctionHeader(const FunctionContext& context) {
    write("\n");
    // Only main is seen by the C library's start-up code. Every other
    // function stays local, so one named like a library function (strlen,
    // malloc, write) cannot replace the one the runtime calls.
    if (context.name == "main") {
        emitLine(".globl ", context.name);
    }
    emitLine(".type ", context.name, ", @function");
    if (optimize) {
        emitCodeAlignment();
    }
    emitLabel(context.name);
    emitFrameStart();
    startFunctionLines(functionLine(context));
}

// The frame is 16-byte aligned after the prologue and nothing is pushed
// later, so every call is made on an aligned stack.
void CodeGenerator::emitFunction(const IRFunction& function) {
    FunctionContext context;
    context.name = function.getName();
    context.returnLabel = ".L" + context.name + "_return";
    context.blockLabelPrefix = ".L" + context.name + "_B";
    readFunction(function, context);
    planFrame(context);
    typeOperands(context);
    if (optimize) {
        emitOptimisedFunction(context);
        return;
    }

    emitFunctionHeader(context);
    emitLine("pushq %rbp");
    emitFramePushed();
    emitLine("movq %rsp, %rbp");
    emitFrameSet();
    if (context.frameSize != 0) {
        emitLine("subq $", std::to_string(context.frameSize), ", %rsp");
        emitFrameClearing(context, slotsReadFirst(context));
    }
    for (const Block& block : context.blocks) {
        write(context.blockLabelPrefix);
        emitLabel(Decimal(block.number));
        for (std::size_t at = block.begin; at < block.end; ++at) {
            noteLine(instructions[at]);
            emitInstruction(instructions[at], context);
        }
    }
    emitFallOffResult(context);
    emitLabel(context.returnLabel);
    emitFrameLeaving(true);
    emitLine("leave");
    emitFrameLeft(true);
    emitLine("ret");
    emitFrameReturned(true);
    emitIndexErrorExits(context);
    emitFrameEnd(context);
    emitLine(".size ", context.name, ", .-", context.name);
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
    lengths.reserve(context.slots.size());
    for (const FrameSlot& slot : context.slots) {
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
        const FrameSlot& slot = context.slots[read.slot];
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
        emitClearedRun(context, offset, count, loops);
        start = next;
    }
}

// `count` adjacent slots from `offset` upward.
void CodeGenerator::emitClearedRun(const FunctionContext& context, std::int64_t offset,
                                   std::int64_t count, int& loops) {
    constexpr std::int64_t LONGEST_STORES = 4;
    if (count <= LONGEST_STORES) {
        for (std::int64_t i = 0; i < count; ++i) {
            emitLine("movq $0, ", std::to_string(offset + 8 * i), "(%rbp)");
        }
        return;
    }
    const std::string loop =
        ".L" + context.name + "_clear" + (loops == 0 ? "" : std::to_string(loops));
    ++loops;
    if (optimize) {
        emitWideClearedRun(offset, count, loop);
        return;
    }
    emitLine("leaq ", std::to_string(offset), "(%rbp), %r10");
    emitLine("movq $", std::to_string(count), ", %r11");
    emitLabel(loop);
    emitLine("movq $0, (%r10)");
    emitLine("addq $8, %r10");
    emitLine("decq %r11");
    emitLine("jnz ", loop);
}

// With -O a long run is cleared 32 bytes a round through %xmm15, which no
// parameter arrives in and no name holds yet; an odd slot is stored alone.
void CodeGenerator::emitWideClearedRun(std::int64_t offset, std::int64_t count,
                                       const std::string& loop) {
    if (count % 2 != 0) {
        emitLine("movq $0, ", std::to_string(offset + 8 * (count - 1)), "(%rbp)");
    }
    emitLine("pxor %xmm15, %xmm15");
    emitLine("leaq ", std::to_string(offset), "(%rbp), %r10");
    emitLine("movq $", std::to_string(count / 2), ", %r11");
    if (count / 2 % 2 != 0) {
        emitLine("movups %xmm15, (%r10)");
        emitLine("addq $16, %r10");
        emitLine("decq %r11");
    }
    emitLabel(loop);
    emitLine("movups %xmm15, (%r10)");
    emitLine("movups %xmm15, 16(%r10)");
    emitLine("addq $32, %r10");
    emitLine("subq $2, %r11");
    emitLine("jnz ", loop);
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
    emitLine("xorl %eax, %eax");
    emitLine("pxor %xmm0, %xmm0");
}

std::string CodeGenerator::blockLabel(const FunctionContext& context, int number) const {
    return context.blockLabelPrefix + std::to_string(number);
}

void CodeGenerator::emitJump(std::string_view mnemonic, const FunctionContext& context,
                             int number) {
    emitLine(mnemonic, context.blockLabelPrefix, Decimal(number));
}

void CodeGenerator::emitLabel(std::string_view label) {
    write(label);
    write(":\n");
}

// Output collects in a buffer that goes to the stream in large pieces; a
// text longer than the whole buffer goes straight through.
void CodeGenerator::write(std::string_view text) {
    if (text.size() > pendingOutput.size() - pendingSize) {
        flush();
        if (text.size() > pendingOutput.size()) {
            writeToStream(text);
            return;
        }
    }
    std::memcpy(pendingOutput.data() + pendingSize, text.data(), text.size());
    pendingSize += text.size();
}

void CodeGenerator::flush() {
    writeToStream({pendingOutput.data(), pendingSize});
    pendingSize = 0;
}

// A short write fails the stream as a formatted write would.
void CodeGenerator::writeToStream(std::string_view text) {
    std::streambuf* buffer = out->rdbuf();
    const auto size = static_cast<std::streamsize>(text.size());
    if (!buffer || buffer->sputn(text.data(), size) != size) {
        out->setstate(std::ios::badbit);
    }
}
