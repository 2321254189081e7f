// Module and function emission: the order of the whole assembly module, and
// each function's header, prologue, block labels and epilogue.
#include "codegen/codeGenerator.h"

#include <cstring>

CodeGenerator::CodeGenerator(const SymbolTable& symbolTable)
    : symbolTable(symbolTable), pendingOutput(FLUSH_SIZE) {}

// .text, every function, the read-only pools, then the note that marks the
// stack as not executable.
void CodeGenerator::generate(const IRProgram& program, std::ostream& output) {
    out = &output;
    // Whatever was written before a failure still reaches the stream.
    struct FlushOnExit {
        CodeGenerator& generator;
        ~FlushOnExit() { generator.flush(); }
    } flushOnExit{*this};
    stringLabels.clear();
    functionSymbols.clear();
    doubleLabels.clear();
    nextStringLabel = 0;
    nextDoubleLabel = 0;
    collectStringLiterals(program);
    write("\t.text\n");
    for (const IRFunction& function : program.getFunctions()) {
        emitFunction(function);
    }
    emitReadOnlyData();
    write("\t.section .note.GNU-stack,\"\",@progbits\n");
}

// The frame is 16-byte aligned after the prologue and nothing is pushed
// later, so every call is made on an aligned stack.
void CodeGenerator::emitFunction(const IRFunction& function) {
    FunctionContext context;
    context.name = function.getName();
    context.returnLabel = ".L" + context.name + "_return";
    context.blockLabelPrefix = ".L" + context.name + "_B";
    planFrame(function, context);

    write("\n");
    // Only main is seen by the C library's start-up code. Every other
    // function stays local, so one named like a library function (strlen,
    // malloc, write) cannot replace the one the runtime calls.
    if (context.name == "main") {
        emitLine(".globl ", context.name);
    }
    emitLine(".type ", context.name, ", @function");
    emitLabel(context.name);
    emitLine("pushq %rbp");
    emitLine("movq %rsp, %rbp");
    if (context.frameSize != 0) {
        emitLine("subq $", std::to_string(context.frameSize), ", %rsp");
        emitFrameClearing(context);
    }
    const NameOccurrences& occurrences = context.occurrences;
    std::size_t index = 0;
    for (const IRBasicBlock& block : function.getBlocks()) {
        emitLabel(blockLabel(context, block.getNumber()));
        for (const IRInstruction& instruction : block.getInstructions()) {
            context.currentText = instruction.getText();
            const NameOccurrence* first = occurrences.all.data() + occurrences.firsts[index];
            context.currentOccurrences = {first,
                                          occurrences.all.data() + occurrences.firsts[index + 1],
                                          first};
            ++index;
            emitInstruction(instruction.getText(), context);
        }
    }
    context.currentText = {};
    context.currentOccurrences = {};
    emitFallOffResult(context);
    emitLabel(context.returnLabel);
    emitLine("leave");
    emitLine("ret");
    emitIndexErrorExits(context);
    emitLine(".size ", context.name, ", .-", context.name);
}

// Every slot starts at zero: a variable declared in a branch that did not
// run, or an array element never stored, reads as 0, 0.0, false or the
// empty string instead of whatever the stack held. %r10 and %r11 are free
// here; the argument registers still hold the parameters.
void CodeGenerator::emitFrameClearing(const FunctionContext& context) {
    const std::string loop = ".L" + context.name + "_clear";
    emitLine("movq %rsp, %r10");
    emitLine("movq $", std::to_string(context.frameSize / 8), ", %r11");
    emitLabel(loop);
    emitLine("movq $0, (%r10)");
    emitLine("addq $8, %r10");
    emitLine("decq %r11");
    emitLine("jnz ", loop);
}

// A function with a result whose body ends without a return falls into the
// epilogue; it then returns zero (the empty string for a string) rather
// than whatever the registers held.
void CodeGenerator::emitFallOffResult(const FunctionContext& context) {
    const Symbol* function = symbolTable.lookup(context.name, context.name, 0);
    if (!function || function->getType() == "void") {
        return;
    }
    emitLine("xorl %eax, %eax");
    emitLine("pxor %xmm0, %xmm0");
}

// A line longer than the whole buffer goes straight to the stream.
void CodeGenerator::writeLongLine(const std::string_view* pieces, std::size_t count) {
    writeToStream("\t");
    for (std::size_t i = 0; i < count; ++i) {
        writeToStream(pieces[i]);
    }
    writeToStream("\n");
}

void CodeGenerator::emitLabel(std::string_view label) {
    write(label);
    write(":\n");
}

// Lines collect in a buffer that goes to the stream in large pieces: this
// runs for every piece of every line.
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
