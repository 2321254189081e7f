#pragma once

// The code around a function's body: its header, the prologue that makes
// its frame and zeroes the slots some path may read before writing, and
// the epilogue, each with its call-frame information (codegen/callFrameInfo.h).
#include "codegen/callFrameInfo.h"
#include "codegen/definiteAssignment.h"
#include "codegen/framePlan.h"
#include "codegen/machineCode.h"
#include "codegen/sourceLines.h"

#include <cstdint>
#include <vector>

class FunctionFrame {
public:
    FunctionFrame(MachineCode& code, CallFrameInfo& frameInfo, SourceLines& lines)
        : code(code), frameInfo(frameInfo), lines(lines) {}

    // The frame of the function about to be written: `slotBytes` of slots
    // below %rbp and the callee-saved registers saved below them. With -O a
    // function may have no frame (a leaf that keeps everything in
    // registers), or one that only pushes the saved registers and is not
    // reached through %rbp.
    void start(int slotBytes, bool hasFrame, bool framePointer, std::vector<Register> saved);
    // Whether the slots are reached through %rbp, where a debugger finds them.
    bool slotsThroughFramePointer() const { return hasFrame && framePointer; }

    // The function's label and what comes before it (only main is global);
    // then the call-frame and line information open.
    void writeHeader(bool global, bool aligned, int line);
    // Without -O: %rbp, then the slots, the stack 16-byte aligned.
    void writePlainPrologue(const FramePlan& frame, const std::vector<ReadFirst>& reads);
    void writePlainEpilogue();
    // With -O: the frame as start() shaped it.
    void writeOptimizedPrologue(const FramePlan& frame, const std::vector<ReadFirst>& reads);
    void writeOptimizedEpilogue();
    // Where a function or a loop's round starts, on a 16-byte boundary.
    void writeCodeAlignment();

private:
    void writeFrameClearing(const FramePlan& frame, const std::vector<ReadFirst>& reads,
                            bool wide);
    void writeClearedRun(std::int64_t offset, std::int64_t count, int& loops, bool wide);
    void writeWideClearedRun(std::int64_t offset, std::int64_t count, const Operand& loop);
    void writePushedFrame();
    void writePoppedFrame();
    Operand saveAddress(std::size_t index) const;

    void emit(Opcode opcode) { code.push_back(instruction(opcode)); }
    void emit(Opcode opcode, const Operand& only) { code.push_back(instruction(opcode, only)); }
    void emit(Opcode opcode, const Operand& source, const Operand& destination) {
        code.push_back(instruction(opcode, source, destination));
    }

    MachineCode& code;
    CallFrameInfo& frameInfo;
    SourceLines& lines;
    int slotBytes = 0;
    bool hasFrame = true;
    bool framePointer = true;
    std::vector<Register> saved;
};
