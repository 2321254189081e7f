/*
 * Assigns registers to live intervals in one pass, in the order given. For each interval the scan
 * first takes back registers whose holders have ended, then tries a free register, and last evicts
 * an active interval that ends later. The free lists, the active list and the result by slot
 * change together: an active interval's register is read from the result, so eviction must update
 * both. An interval that gets nothing keeps None, which means its frame slot.
 */
#include "codegen/registerAllocation.h"

#include <algorithm>

namespace {

class LinearScan {
public:
    LinearScan(std::size_t slotCount, const RegisterPools& pools)
        : pools(pools), freeCallerSaved(pools.callerSaved), freeCalleeSaved(pools.calleeSaved),
          reserved(pools.freeFrom) {
        // A register with a start position is withheld here and joins the free list only once the
        // scan reaches that position.
        for (const auto& [reg, position] : reserved) {
            std::erase(freeCallerSaved, reg);
        }
        result.registers.assign(slotCount, Register::None);
    }

    // Intervals must come sorted by start, since expired registers are never taken back for an
    // earlier position. The result is moved out, so an object serves one run.
    RegisterAllocation run(const std::vector<LiveInterval>& intervals) {
        for (const LiveInterval& interval : intervals) {
            expireBefore(interval.start);
            allocate(interval);
        }
        // Walking the pool rather than the used list gives pool order, whatever order the
        // registers were first taken in.
        for (Register reg : pools.calleeSaved) {
            if (std::find(usedCalleeSaved.begin(), usedCalleeSaved.end(), reg) !=
                usedCalleeSaved.end()) {
                result.calleeSavedUsed.push_back(reg);
            }
        }
        return std::move(result);
    }

private:
    bool isCalleeSaved(Register reg) const {
        return std::find(pools.calleeSaved.begin(), pools.calleeSaved.end(), reg) !=
               pools.calleeSaved.end();
    }

    // Intervals that ended before `position` give their registers back.
    void expireBefore(std::size_t position) {
        // The position itself counts as free: with an entry of 6, an interval starting at 6 may
        // take the register, one starting at 5 may not.
        std::erase_if(reserved, [&](const auto& entry) {
            if (entry.second > position) {
                return false;
            }
            release(entry.first);
            return true;
        });
        std::erase_if(active, [&](const LiveInterval* interval) {
            // Ends are inclusive: an interval ending at 10 still blocks its register for one
            // starting at 10, and frees it for one starting at 11.
            if (interval->end >= position) {
                return false;
            }
            release(result.registers[interval->slot]);
            return true;
        });
    }

    void release(Register reg) {
        std::vector<Register>& pool =
            isCalleeSaved(reg) ? freeCalleeSaved : freeCallerSaved;
        // Back in pool order, so that the choice does not depend on history.
        const auto& order = isCalleeSaved(reg) ? pools.calleeSaved : pools.callerSaved;
        pool.push_back(reg);
        std::sort(pool.begin(), pool.end(), [&](Register left, Register right) {
            return std::find(order.begin(), order.end(), left) <
                   std::find(order.begin(), order.end(), right);
        });
    }

    Register take(std::vector<Register>& pool) {
        // The pool must not be empty; callers check first.
        const Register reg = pool.front();
        pool.erase(pool.begin());
        return reg;
    }

    bool mayTakeCallerSaved(const LiveInterval& interval) const {
        return !interval.crossesCall && (pools.argumentsInCallerSaved || !interval.passedToCall);
    }

    // The interval's preferred register, if it is free.
    Register takePreferred(const LiveInterval& interval) {
        if (interval.slot >= pools.preferred.size() ||
            pools.preferred[interval.slot] == Register::None) {
            return Register::None;
        }
        const auto found = std::find(freeCallerSaved.begin(), freeCallerSaved.end(),
                                     pools.preferred[interval.slot]);
        if (found == freeCallerSaved.end()) {
            return Register::None;
        }
        const Register reg = *found;
        freeCallerSaved.erase(found);
        return reg;
    }

    void allocate(const LiveInterval& interval) {
        Register reg = Register::None;
        // The branch is empty because the condition has already taken the register.
        if (mayTakeCallerSaved(interval) && (reg = takePreferred(interval)) != Register::None) {
        } else if (mayTakeCallerSaved(interval) && !freeCallerSaved.empty()) {
            reg = take(freeCallerSaved);
        } else if (!freeCalleeSaved.empty()) {
            reg = take(freeCalleeSaved);
        } else if ((reg = stealFrom(interval)) != Register::None) {
        } else {
            return;
        }
        assign(interval, reg);
    }

    // The active interval that ends last, if it ends after this one and
    // holds a register this one may use, goes back to its slot.
    Register stealFrom(const LiveInterval& interval) {
        // With this interval ending at 20 and candidates ending at 30 and 45, the one ending at 45
        // loses its register. On an equal end nothing is taken from the candidate.
        const LiveInterval* victim = nullptr;
        for (const LiveInterval* candidate : active) {
            const Register reg = result.registers[candidate->slot];
            if ((mayTakeCallerSaved(interval) || isCalleeSaved(reg)) &&
                candidate->end > interval.end &&
                (!victim || candidate->end > victim->end)) {
                victim = candidate;
            }
        }
        if (!victim) {
            return Register::None;
        }
        const Register reg = result.registers[victim->slot];
        // The victim loses the register for its whole range, including the part already scanned,
        // so the result must be read only after the run.
        result.registers[victim->slot] = Register::None;
        std::erase(active, victim);
        return reg;
    }

    void assign(const LiveInterval& interval, Register reg) {
        result.registers[interval.slot] = reg;
        // The pointer refers into the caller's vector, which must not change during the run.
        active.push_back(&interval);
        // An entry stays true after an eviction, because the stolen register goes straight to the
        // new interval.
        if (isCalleeSaved(reg) && std::find(usedCalleeSaved.begin(), usedCalleeSaved.end(), reg) ==
                                      usedCalleeSaved.end()) {
            usedCalleeSaved.push_back(reg);
        }
    }

    const RegisterPools& pools;
    std::vector<Register> freeCallerSaved;
    std::vector<Register> freeCalleeSaved;
    std::vector<const LiveInterval*> active;
    std::vector<Register> usedCalleeSaved;
    std::vector<std::pair<Register, std::size_t>> reserved;
    RegisterAllocation result;
};

} // namespace

RegisterAllocation allocateRegisters(const std::vector<LiveInterval>& intervals,
                                     std::size_t slotCount, const RegisterPools& pools) {
    return LinearScan(slotCount, pools).run(intervals);
}
