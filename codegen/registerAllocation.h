#pragma once

// Linear-scan register allocation over live intervals: each interval gets a
// register for its whole range or stays in its frame slot.
#include "codegen/liveIntervals.h"
#include "codegen/machineCode.h"

#include <utility>
#include <vector>

struct RegisterPools {
    // Registers a call may overwrite: only for intervals that cross no call.
    std::vector<Register> callerSaved;
    // Registers a call preserves; the function saves those it uses.
    std::vector<Register> calleeSaved;
    // Caller-saved registers taken only by intervals that start at or after
    // a position: a parameter's register until its param line has run.
    std::vector<std::pair<Register, std::size_t>> freeFrom;
    // Whether an interval passed to a call and not crossing one may take a
    // caller-saved register (the call's arguments are then moved as one
    // parallel move).
    bool argumentsInCallerSaved = false;
    // By slot, optional: the caller-saved register an interval prefers when
    // it is free, the one its value is moved to (an argument's register);
    // None for no preference.
    std::vector<Register> preferred;
};

struct RegisterAllocation {
    // By slot: the register, or None for a slot that stays in the frame.
    std::vector<Register> registers;
    // The callee-saved registers given out, in the pool's order.
    std::vector<Register> calleeSavedUsed;
};

// Intervals in order of start. A caller-saved register is preferred where
// one will do; when none is free, the interval that ends last among the
// current one and those holding a register it may take is left in its slot.
RegisterAllocation allocateRegisters(const std::vector<LiveInterval>& intervals,
                                     std::size_t slotCount, const RegisterPools& pools);
