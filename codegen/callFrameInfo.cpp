// Call-frame information with -g: where the return address and the saved
// registers are at every instruction, so that a debugger can walk the Vorn
// frames from anywhere, the runtime and the C library included. The
// canonical frame address (CFA) is %rsp before the call plus 8.
#include "codegen/codeGenerator.h"

void CodeGenerator::emitFrameStart() {
    if (debugInfo) {
        emitLine(".cfi_startproc");
    }
}

// After pushq %rbp and movq %rsp, %rbp: the CFA is %rbp + 16 from here on.
void CodeGenerator::emitFramePushed() {
    if (debugInfo) {
        emitLine(".cfi_def_cfa_offset 16");
        emitLine(".cfi_offset %rbp, -16");
    }
}

void CodeGenerator::emitFrameSet() {
    if (debugInfo) {
        emitLine(".cfi_def_cfa_register %rbp");
    }
}

// A callee-saved register stored at `offset` from %rbp.
void CodeGenerator::emitFrameSaved(std::string_view reg, int offset) {
    if (debugInfo) {
        emitLine(".cfi_offset ", reg, ", ", std::to_string(offset - 16));
    }
}

// Without a frame pointer: the CFA is `offset` above %rsp from here on.
void CodeGenerator::emitFrameOffset(int offset) {
    if (debugInfo) {
        emitLine(".cfi_def_cfa_offset ", std::to_string(offset));
    }
}

// A callee-saved register just pushed, `offset` below the CFA.
void CodeGenerator::emitFramePushedRegister(std::string_view reg, int offset) {
    if (debugInfo) {
        emitLine(".cfi_def_cfa_offset ", std::to_string(offset));
        emitLine(".cfi_offset ", reg, ", ", std::to_string(-offset));
    }
}

// The epilogue is not the function's last code: the out-of-bounds exits
// follow it in the body's frame, which is remembered here and restored
// after the ret.
void CodeGenerator::emitFrameLeaving(bool hasFrame) {
    if (debugInfo && hasFrame) {
        emitLine(".cfi_remember_state");
    }
}

void CodeGenerator::emitFrameLeft(bool hasFrame) {
    if (debugInfo && hasFrame) {
        emitLine(".cfi_def_cfa %rsp, 8");
    }
}

void CodeGenerator::emitFrameReturned(bool hasFrame) {
    if (debugInfo && hasFrame) {
        emitLine(".cfi_restore_state");
    }
}

// The end of the function's code, which its DWARF description records.
void CodeGenerator::emitFrameEnd(const FunctionContext& context) {
    if (!debugInfo) {
        return;
    }
    emitLine(".cfi_endproc");
    const std::string end = ".L" + context.name + "_end";
    emitLabel(end);
    debugFunctions.push_back(describeFunction(context, end));
}
