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
    planFrame(function, context);

    write("\n");
    emitLine(".globl ", context.name);
    emitLine(".type ", context.name, ", @function");
    emitLabel(context.name);
    emitLine("pushq %rbp");
    emitLine("movq %rsp, %rbp");
    if (context.frameSize != 0) {
        emitLine("subq $", std::to_string(context.frameSize), ", %rsp");
    }
    for (const IRBasicBlock& block : function.getBlocks()) {
        emitLabel(blockLabel(context, block.getNumber()));
        for (const IRInstruction& instruction : block.getInstructions()) {
            emitInstruction(instruction.getText(), context);
        }
    }
    emitLabel(context.returnLabel);
    emitLine("leave");
    emitLine("ret");
    emitIndexErrorExits(context);
    emitLine(".size ", context.name, ", .-", context.name);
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
