// Call-frame information with -g: where the return address and the saved
// registers are at every instruction, so that a debugger can walk the Vorn
// frames from anywhere, the runtime and the C library included. The
// canonical frame address (CFA) is %rsp before the call plus 8.
#include "codegen/codeGenerator.h"

void CodeGenerator::emitFrameStart() {
    if (debugInfo) {
        emit(Opcode::CfiStartProc);
    }
}

// After pushq %rbp and movq %rsp, %rbp: the CFA is %rbp + 16 from here on.
void CodeGenerator::emitFramePushed() {
    if (debugInfo) {
        emit(Opcode::CfiDefCfaOffset, immediate(16));
        emit(Opcode::CfiOffset, reg(Register::Rbp), immediate(-16));
    }
}

void CodeGenerator::emitFrameSet() {
    if (debugInfo) {
        emit(Opcode::CfiDefCfaRegister, reg(Register::Rbp));
    }
}

// A callee-saved register stored at `offset` from %rbp.
void CodeGenerator::emitFrameSaved(Register saved, int offset) {
    if (debugInfo) {
        emit(Opcode::CfiOffset, reg(saved), immediate(offset - 16));
    }
}

// Without a frame pointer: the CFA is `offset` above %rsp from here on.
void CodeGenerator::emitFrameOffset(int offset) {
    if (debugInfo) {
        emit(Opcode::CfiDefCfaOffset, immediate(offset));
    }
}

// A callee-saved register just pushed, `offset` below the CFA.
void CodeGenerator::emitFramePushedRegister(Register pushed, int offset) {
    if (debugInfo) {
        emit(Opcode::CfiDefCfaOffset, immediate(offset));
        emit(Opcode::CfiOffset, reg(pushed), immediate(-offset));
    }
}

// The epilogue is not the function's last code: the out-of-bounds exits
// follow it in the body's frame, which is remembered here and restored
// after the ret.
void CodeGenerator::emitFrameLeaving(bool hasFrame) {
    if (debugInfo && hasFrame) {
        emit(Opcode::CfiRememberState);
    }
}

void CodeGenerator::emitFrameLeft(bool hasFrame) {
    if (debugInfo && hasFrame) {
        emit(Opcode::CfiDefCfa, reg(Register::Rsp), immediate(8));
    }
}

void CodeGenerator::emitFrameReturned(bool hasFrame) {
    if (debugInfo && hasFrame) {
        emit(Opcode::CfiRestoreState);
    }
}

// The end of the function's code, which its DWARF description records.
void CodeGenerator::emitFrameEnd(const FunctionContext& context) {
    if (!debugInfo) {
        return;
    }
    emit(Opcode::CfiEndProc);
    emitLabel(label(LabelKind::FunctionEnd));
    debugFunctions.push_back(describeFunction(context, ".L" + context.name + "_end"));
}
