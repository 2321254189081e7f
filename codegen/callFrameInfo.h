#pragma once

// Call-frame information with -g: where the return address and the saved
// registers are at every instruction, so that a debugger can walk the Vorn
// frames from anywhere, the runtime and the C library included. The
// canonical frame address (CFA) is %rsp before the call plus 8. Each step
// adds its directives to the function's code; without -g none.
#include "codegen/machineCode.h"

#include <vector>

class CallFrameInfo {
public:
    explicit CallFrameInfo(MachineCode& code) : code(code) {}

    void setEnabled(bool value) { enabled = value; }
    bool isEnabled() const { return enabled; }

    void start();
    // After pushq %rbp and movq %rsp, %rbp: the CFA is %rbp + 16 from here on.
    void pushed();
    void set();
    // A callee-saved register stored at `offset` from %rbp.
    void saved(Register reg, int offset);
    // Without a frame pointer: the CFA is `offset` above %rsp from here on.
    void offset(int offset);
    // A callee-saved register just pushed, `offset` below the CFA.
    void pushedRegister(Register reg, int offset);
    // The epilogue is not the function's last code: the out-of-bounds exits
    // follow it in the body's frame, which is remembered here and restored
    // after the ret.
    void leaving(bool hasFrame);
    void left(bool hasFrame);
    void returned(bool hasFrame);
    void end();

private:
    void add(const MachineInstruction& instruction);

    MachineCode& code;
    bool enabled = false;
};
