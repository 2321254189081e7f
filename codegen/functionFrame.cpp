#include "codegen/functionFrame.h"

#include "codegen/textHelpers.h"

#include <algorithm>
#include <utility>

namespace {

// A frame with no slot in memory needs no frame pointer: the callee-saved
// registers are pushed, and 8 bytes more keep %rsp 16-byte aligned at
// calls when their count is even. The CFA is then %rsp plus
// framePushBytes.
int framePushBytes(const std::vector<Register>& saved) {
    const int pushed = 8 + 8 * static_cast<int>(saved.size());
    return pushed % 16 == 0 ? pushed : pushed + 8;
}

} // namespace

void FunctionFrame::start(int bytes, bool withFrame, bool throughFramePointer,
                          std::vector<Register> savedRegisters) {
    slotBytes = bytes;
    hasFrame = withFrame;
    framePointer = throughFramePointer;
    saved = std::move(savedRegisters);
}

// Only main is seen by the C library's start-up code. Every other function
// stays local, so one named like a library function (strlen, malloc,
// write) cannot replace the one the runtime calls.
void FunctionFrame::writeHeader(bool global, bool aligned, int line) {
    if (global) {
        emit(Opcode::Globl, label(LabelKind::Function));
    }
    emit(Opcode::TypeFunction, label(LabelKind::Function));
    if (aligned) {
        writeCodeAlignment();
    }
    emit(Opcode::Label, label(LabelKind::Function));
    frameInfo.start();
    lines.startFunction(line);
}

// The frame is 16-byte aligned after the prologue and nothing is pushed
// later, so every call is made on an aligned stack.
void FunctionFrame::writePlainPrologue(const FramePlan& frame,
                                       const std::vector<ReadFirst>& reads) {
    emit(Opcode::Pushq, reg(Register::Rbp));
    frameInfo.pushed();
    emit(Opcode::Movq, reg(Register::Rsp), reg(Register::Rbp));
    frameInfo.set();
    if (slotBytes != 0) {
        emit(Opcode::Subq, immediate(slotBytes), reg(Register::Rsp));
        writeFrameClearing(frame, reads, false);
    }
}

void FunctionFrame::writePlainEpilogue() {
    frameInfo.leaving(true);
    emit(Opcode::Leave);
    frameInfo.left(true);
    emit(Opcode::Ret);
    frameInfo.returned(true);
}

void FunctionFrame::writeOptimizedPrologue(const FramePlan& frame,
                                           const std::vector<ReadFirst>& reads) {
    if (hasFrame && !framePointer) {
        writePushedFrame();
    } else if (hasFrame) {
        emit(Opcode::Pushq, reg(Register::Rbp));
        frameInfo.pushed();
        emit(Opcode::Movq, reg(Register::Rsp), reg(Register::Rbp));
        frameInfo.set();
        const int size = alignTo(slotBytes + 8 * static_cast<int>(saved.size()), 16);
        if (size != 0) {
            emit(Opcode::Subq, immediate(size), reg(Register::Rsp));
        }
        for (std::size_t i = 0; i < saved.size(); ++i) {
            emit(Opcode::Movq, reg(saved[i]), saveAddress(i));
            frameInfo.saved(saved[i], -(slotBytes + 8 * static_cast<int>(i + 1)));
        }
    }
    writeFrameClearing(frame, reads, true);
}

void FunctionFrame::writeOptimizedEpilogue() {
    if (hasFrame && !framePointer) {
        writePoppedFrame();
        return;
    }
    frameInfo.leaving(hasFrame);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        emit(Opcode::Movq, saveAddress(i), reg(saved[i]));
    }
    if (hasFrame) {
        emit(Opcode::Leave);
    }
    frameInfo.left(hasFrame);
    emit(Opcode::Ret);
    frameInfo.returned(hasFrame);
}

// The processor fetches and decodes code in 16-byte pieces, and a hot loop
// or a recursive function that straddled one was measured up to 15% slower.
void FunctionFrame::writeCodeAlignment() { emit(Opcode::P2Align, immediate(4)); }

// Saved register i lives at -(slotBytes + 8 * (i + 1))(%rbp).
Operand FunctionFrame::saveAddress(std::size_t index) const {
    return memory(Register::Rbp, -(slotBytes + 8 * static_cast<std::int64_t>(index + 1)));
}

// A slot that some path reads before writing starts at zero: a variable
// declared in a branch that did not run, or an array element never stored,
// reads as 0, 0.0, false or the empty string instead of whatever the stack
// held. A few slots are stored one by one, a longer run of adjacent ones in a
// loop. %r10 and %r11 are free here; the argument registers still hold the
// parameters.
void FunctionFrame::writeFrameClearing(const FramePlan& frame,
                                       const std::vector<ReadFirst>& reads, bool wide) {
    // Runs of 8-byte slots as (offset, count), adjacent runs joined.
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
    for (const ReadFirst& read : reads) {
        const FrameSlot& slot = frame[read.slot];
        if (read.element == WHOLE_ARRAY) {
            runs.emplace_back(slot.offset, slot.arrayLength);
        } else {
            runs.emplace_back(slot.offset + std::int64_t{8} * read.element, 1);
        }
    }
    std::sort(runs.begin(), runs.end());
    int loops = 0;
    for (std::size_t start = 0; start < runs.size();) {
        auto [offset, count] = runs[start];
        std::size_t next = start + 1;
        for (; next < runs.size() && runs[next].first == offset + 8 * count; ++next) {
            count += runs[next].second;
        }
        writeClearedRun(offset, count, loops, wide);
        start = next;
    }
}

// `count` adjacent slots from `offset` upward.
void FunctionFrame::writeClearedRun(std::int64_t offset, std::int64_t count, int& loops,
                                    bool wide) {
    constexpr std::int64_t LONGEST_STORES = 4;
    if (count <= LONGEST_STORES) {
        for (std::int64_t i = 0; i < count; ++i) {
            emit(Opcode::Movq, immediate(0), memory(Register::Rbp, offset + 8 * i));
        }
        return;
    }
    const Operand loop = label(LabelKind::ClearLoop, loops);
    ++loops;
    if (wide) {
        writeWideClearedRun(offset, count, loop);
        return;
    }
    emit(Opcode::Leaq, memory(Register::Rbp, offset), reg(Register::R10));
    emit(Opcode::Movq, immediate(count), reg(Register::R11));
    emit(Opcode::Label, loop);
    emit(Opcode::Movq, immediate(0), memory(Register::R10));
    emit(Opcode::Addq, immediate(8), reg(Register::R10));
    emit(Opcode::Decq, reg(Register::R11));
    code.push_back(conditional(Opcode::Jcc, Condition::NotZero, loop));
}

// With -O a long run is cleared 32 bytes a round through %xmm15, which no
// parameter arrives in and no name holds yet; an odd slot is stored alone.
void FunctionFrame::writeWideClearedRun(std::int64_t offset, std::int64_t count,
                                        const Operand& loop) {
    if (count % 2 != 0) {
        emit(Opcode::Movq, immediate(0), memory(Register::Rbp, offset + 8 * (count - 1)));
    }
    emit(Opcode::Pxor, reg(Register::Xmm15), reg(Register::Xmm15));
    emit(Opcode::Leaq, memory(Register::Rbp, offset), reg(Register::R10));
    emit(Opcode::Movq, immediate(count / 2), reg(Register::R11));
    if (count / 2 % 2 != 0) {
        emit(Opcode::Movups, reg(Register::Xmm15), memory(Register::R10));
        emit(Opcode::Addq, immediate(16), reg(Register::R10));
        emit(Opcode::Decq, reg(Register::R11));
    }
    emit(Opcode::Label, loop);
    emit(Opcode::Movups, reg(Register::Xmm15), memory(Register::R10));
    emit(Opcode::Movups, reg(Register::Xmm15), memory(Register::R10, 16));
    emit(Opcode::Addq, immediate(32), reg(Register::R10));
    emit(Opcode::Subq, immediate(2), reg(Register::R11));
    code.push_back(conditional(Opcode::Jcc, Condition::NotZero, loop));
}

void FunctionFrame::writePushedFrame() {
    int offset = 8;
    for (Register register_ : saved) {
        emit(Opcode::Pushq, reg(register_));
        offset += 8;
        frameInfo.pushedRegister(register_, offset);
    }
    if (framePushBytes(saved) != offset) {
        emit(Opcode::Subq, immediate(8), reg(Register::Rsp));
        frameInfo.offset(offset + 8);
    }
}

void FunctionFrame::writePoppedFrame() {
    frameInfo.leaving(true);
    int offset = 8 + 8 * static_cast<int>(saved.size());
    if (framePushBytes(saved) != offset) {
        emit(Opcode::Addq, immediate(8), reg(Register::Rsp));
        frameInfo.offset(offset);
    }
    for (auto register_ = saved.rbegin(); register_ != saved.rend(); ++register_) {
        emit(Opcode::Popq, reg(*register_));
        offset -= 8;
        frameInfo.offset(offset);
    }
    emit(Opcode::Ret);
    frameInfo.returned(true);
}
