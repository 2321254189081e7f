/*
 * Appends call-frame directives to the function's code through one gate that drops them while
 * disabled, so each call must come at the point in the code where its rule takes effect.
 */
#include "codegen/callFrameInfo.h"

void CallFrameInfo::add(const MachineInstruction& instruction) {
    if (enabled) {
        code.push_back(instruction);
    }
}

void CallFrameInfo::start() { add(instruction(Opcode::CfiStartProc)); }

void CallFrameInfo::pushed() {
    add(instruction(Opcode::CfiDefCfaOffset, immediate(16)));
    add(instruction(Opcode::CfiOffset, reg(Register::Rbp), immediate(-16)));
}

void CallFrameInfo::set() { add(instruction(Opcode::CfiDefCfaRegister, reg(Register::Rbp))); }

void CallFrameInfo::saved(Register saved, int offset) {
    // The CFA is %rbp + 16 here, so a register stored at -8 from %rbp is recorded at CFA - 24.
    add(instruction(Opcode::CfiOffset, reg(saved), immediate(offset - 16)));
}

void CallFrameInfo::offset(int offset) {
    add(instruction(Opcode::CfiDefCfaOffset, immediate(offset)));
}

void CallFrameInfo::pushedRegister(Register pushed, int offset) {
    add(instruction(Opcode::CfiDefCfaOffset, immediate(offset)));
    add(instruction(Opcode::CfiOffset, reg(pushed), immediate(-offset)));
}

void CallFrameInfo::leaving(bool hasFrame) {
    if (hasFrame) {
        add(instruction(Opcode::CfiRememberState));
    }
}

void CallFrameInfo::left(bool hasFrame) {
    if (hasFrame) {
        // %rbp no longer anchors the frame: only the 8-byte return address lies between %rsp and
        // the CFA.
        add(instruction(Opcode::CfiDefCfa, reg(Register::Rsp), immediate(8)));
    }
}

void CallFrameInfo::returned(bool hasFrame) {
    if (hasFrame) {
        // Pops what leaving() remembered, so both need the same hasFrame to stay paired.
        add(instruction(Opcode::CfiRestoreState));
    }
}

void CallFrameInfo::end() { add(instruction(Opcode::CfiEndProc)); }
