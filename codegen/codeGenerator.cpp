// Module and function emission: the order of the whole assembly module, and
// each function's header, prologue, block labels and epilogue.
#include "codegen/codeGenerator.h"

namespace {

// Output goes to the stream in pieces of about this size.
constexpr std::size_t FLUSH_SIZE = 1 << 16;

} // namespace

CodeGenerator::CodeGenerator(const SymbolTable& symbolTable) : symbolTable(symbolTable) {
    pendingOutput.reserve(2 * FLUSH_SIZE);
}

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
    callees.clear();
    doubleLabels.clear();
    pendingOutput.clear();
    write("\t.text\n");
    for (const IRFunction& function : program.getFunctions()) {
        emitFunction(function);
    }
    emitReadOnlyData();
    write("\t.section .note.GNU-stack,\"\",@progbits\n");
}

// Every instruction text of the function, read once. String literals are
// numbered here, in order of first appearance in the program.
void CodeGenerator::readFunction(const IRFunction& function, FunctionContext& context) {
    instructions.clear();
    for (const IRBasicBlock& irBlock : function.getBlocks()) {
        Block& block = context.blocks.emplace_back();
        block.number = irBlock.getNumber();
        block.begin = instructions.size();
        for (const IRInstruction& instruction : irBlock.getInstructions()) {
            internStrings(instructions.emplace_back(readInstruction(instruction.getText())));
        }
        block.end = instructions.size();
    }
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
    for (const Block& block : context.blocks) {
        emitLabel(blockLabel(context, block.number));
        for (std::size_t at = block.begin; at < block.end; ++at) {
            emitInstruction(instructions[at], context);
        }
    }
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

std::string CodeGenerator::blockLabel(const FunctionContext& context, int number) const {
    return context.blockLabelPrefix + std::to_string(number);
}

void CodeGenerator::emitLabel(std::string_view label) {
    write(label);
    write(":\n");
}

void CodeGenerator::write(std::string_view text) {
    pendingOutput += text;
    if (pendingOutput.size() >= FLUSH_SIZE) {
        flush();
    }
}

// A short write fails the stream as a formatted write would.
void CodeGenerator::flush() {
    std::streambuf* buffer = out->rdbuf();
    const auto size = static_cast<std::streamsize>(pendingOutput.size());
    if (!buffer || buffer->sputn(pendingOutput.data(), size) != size) {
        out->setstate(std::ios::badbit);
    }
    pendingOutput.clear();
}
