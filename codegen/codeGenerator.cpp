// Module and function emission: the order of the whole assembly module, and
// each function's header, prologue, block labels and epilogue.
#include "codegen/codeGenerator.h"

#include <cstring>

namespace {

// Most pieces are a few bytes long: fixed-size copies of overlapping words
// avoid a library call for each.
void copyPiece(char* to, std::string_view piece) {
    const char* from = piece.data();
    const std::size_t size = piece.size();
    if (size >= 8 && size <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4 && size < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size < 4) {
        for (std::size_t i = 0; i < size; ++i) {
            to[i] = from[i];
        }
    } else {
        std::memcpy(to, from, size);
    }
}

} // namespace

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
    emitLine({".globl ", context.name});
    emitLine({".type ", context.name, ", @function"});
    emitLabel(context.name);
    emitLine({"pushq %rbp"});
    emitLine({"movq %rsp, %rbp"});
    if (context.frameSize != 0) {
        emitLine({"subq $", std::to_string(context.frameSize), ", %rsp"});
    }
    for (const IRBasicBlock& block : function.getBlocks()) {
        emitLabel(blockLabel(context, block.getNumber()));
        for (const IRInstruction& instruction : block.getInstructions()) {
            emitInstruction(instruction.getText(), context);
        }
    }
    emitLabel(context.returnLabel);
    emitLine({"leave"});
    emitLine({"ret"});
    emitIndexErrorExits(context);
    emitLine({".size ", context.name, ", .-", context.name});
}

// One instruction or directive: a tab, the pieces, a newline.
void CodeGenerator::emitLine(std::initializer_list<std::string_view> pieces) {
    std::size_t length = 2;
    for (std::string_view piece : pieces) {
        length += piece.size();
    }
    if (length > pendingOutput.size() - pendingSize) {
        flush();
        if (length > pendingOutput.size()) {
            writeToStream("\t");
            for (std::string_view piece : pieces) {
                writeToStream(piece);
            }
            writeToStream("\n");
            return;
        }
    }
    char* at = pendingOutput.data() + pendingSize;
    *at++ = '\t';
    for (std::string_view piece : pieces) {
        copyPiece(at, piece);
        at += piece.size();
    }
    *at++ = '\n';
    pendingSize += length;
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
