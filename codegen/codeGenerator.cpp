// Module and function emission: the order of the whole assembly module, and
// each function's header, prologue, block labels and epilogue.
#include "codegen/codeGenerator.h"

CodeGenerator::CodeGenerator(const SymbolTable& symbolTable) : symbolTable(symbolTable) {}

// .text, every function, the read-only pools, then the note that marks the
// stack as not executable.
void CodeGenerator::generate(const IRProgram& program, std::ostream& output) {
    out = &output;
    stringLabels.clear();
    doubleLabels.clear();
    nextStringLabel = 0;
    nextDoubleLabel = 0;
    collectStringLiterals(program);
    *out << "\t.text\n";
    for (const IRFunction& function : program.getFunctions()) {
        emitFunction(function);
    }
    emitReadOnlyData();
    *out << "\t.section .note.GNU-stack,\"\",@progbits\n";
}

// The frame is 16-byte aligned after the prologue and nothing is pushed
// later, so every call is made on an aligned stack.
void CodeGenerator::emitFunction(const IRFunction& function) {
    FunctionContext context;
    context.name = function.getName();
    context.returnLabel = ".L" + context.name + "_return";
    planFrame(function, context);

    *out << "\n\t.globl " << context.name << "\n";
    *out << "\t.type " << context.name << ", @function\n";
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
    *out << "\t.size " << context.name << ", .-" << context.name << "\n";
}

// One instruction or directive: a tab, the pieces, a newline.
void CodeGenerator::emitLine(std::initializer_list<std::string_view> pieces) {
    out->put('\t');
    for (std::string_view piece : pieces) {
        out->write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
    out->put('\n');
}

void CodeGenerator::emitLabel(std::string_view label) {
    out->write(label.data(), static_cast<std::streamsize>(label.size()));
    out->write(":\n", 2);
}
