/*
 * Tests the two steps that put slots into registers. The first half writes blocks as IR text, lets
 * FlowFunction turn them into flow blocks, and checks the intervals and call flags liveIntervals
 * derives from them. The second half skips that step and hands allocateRegisters hand-written
 * intervals with a pool of four registers, so a wrong interval cannot hide a wrong allocation.
 * Positions number the instructions from 0 straight through all blocks, and both ends of an
 * interval belong to it.
 */
#include "codegen/registerAllocation.h"
#include "codegen/liveIntervals.h"
#include "flowFunction.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// name, start, end, crosses a call
using Interval = std::tuple<std::string, std::size_t, std::size_t, bool>;

std::vector<Interval> intervalsOf(const FlowFunction& function) {
    // With every slot a candidate, a case has to list each slot its text names, in the order the
    // intervals come back.
    const std::vector<bool> candidates(function.slotNames().size(), true);
    std::vector<Interval> found;
    for (const LiveInterval& interval : liveIntervals(function.flowBlocks(), candidates)) {
        found.emplace_back(function.slotNames()[interval.slot], interval.start, interval.end,
                           interval.crossesCall);
    }
    return found;
}

struct IntervalCase {
    const char* what;
    std::vector<FlowBlockText> blocks;
    std::vector<Interval> intervals;
};

// In the loop case the blocks start at positions 0, 2, 4 and 7. The last read of i is at 5, but
// the goto at 6 leads back to the test at 2, so i lasts to 6. In the case after it, c is never
// written, so it is live from position 0.
TEST(LiveIntervals, CoverEveryPositionWhereTheValueIsNeeded) {
    const std::vector<IntervalCase> cases = {
        {"straight line: from the write to the last read",
         {{1, {"param int n", "_t0 = n + 1", "return _t0"}}},
         {{"n", 0, 1, false}, {"_t0", 1, 2, false}}},
        {"a value read after a loop lives through all of it",
         {{1, {"s = 0", "i = 0"}},
          {2, {"_t0 = i >= 10", "if _t0 goto B4"}},
          {3, {"s = s + i", "i = i + 1", "goto B2"}},
          {4, {"return s"}}},
         {{"s", 0, 7, false}, {"i", 1, 6, false}, {"_t0", 2, 3, false}}},
        {"a jump back to an earlier reader keeps the value to the jump",
         {{1, {"x = 0", "goto B3"}},
          {2, {"y = x + 1", "return y"}},
          {3, {"x = 5", "if c goto B2", "return"}}},
         {{"x", 0, 5, false}, {"c", 0, 5, false}, {"y", 2, 3, false}}},
        {"an argument is read at its call; the result is written there",
         {{1, {"x = 1", "arg x", "y = call f, 1", "return y"}}},
         {{"x", 0, 2, false}, {"y", 2, 3, false}}},
        {"a value read after a call crosses it",
         {{1, {"x = 1", "call g, 0", "return x"}}},
         {{"x", 0, 2, true}}},
        {"a runtime conversion is a call",
         {{1, {"x = 1", "s = inttostring x", "arg s", "call print, 1", "return x"}}},
         {{"x", 0, 4, true}, {"s", 1, 3, false}}},
    };
    for (const IntervalCase& c : cases) {
        EXPECT_EQ(intervalsOf(FlowFunction(c.blocks)), c.intervals) << c.what;
    }
}

// A value crosses a call it must survive; an argument is passed to it.
TEST(LiveIntervals, AValueCrossesOnlyTheCallsItMustSurvive) {
    struct Case {
        const char* what;
        std::vector<FlowBlockText> blocks;
        bool crosses;
        bool passed;
    };
    // The flags are independent: an argument read again later has both. Crossing follows the
    // paths, not the range of positions: in the case that skips the call, x spans 0 to 4 with the
    // call at 2 in between, yet does not cross it. The operand of inttostring counts as crossing
    // even when nothing reads it afterwards.
    const std::vector<Case> cases = {
        {"read only as the argument",
         {{1, {"x = 1", "arg x", "y = call f, 1", "return y"}}},
         false,
         true},
        {"read again after the call",
         {{1, {"x = 1", "arg x", "call f, 1", "return x"}}},
         true,
         true},
        {"live out of the block the call ends",
         {{1, {"x = 1", "call f, 0"}}, {2, {"return x"}}},
         true,
         false},
        {"written by the call", {{1, {"x = 1", "arg x", "x = call f, 1", "return x"}}}, false, true},
        {"read after the call's block only on a path that skips the call",
         {{1, {"x = 1", "if c goto B3"}}, {2, {"call f, 0", "return"}}, {3, {"return x"}}},
         false,
         false},
        {"an operand of a runtime conversion",
         {{1, {"x = 1", "s = inttostring x", "return s"}}},
         true,
         false},
    };
    for (const Case& c : cases) {
        const FlowFunction function(c.blocks);
        const std::vector<bool> candidates(function.slotNames().size(), true);
        for (const LiveInterval& interval : liveIntervals(function.flowBlocks(), candidates)) {
            if (interval.slot == function.slotNamed("x")) {
                EXPECT_EQ(interval.crossesCall, c.crosses) << c.what;
                EXPECT_EQ(interval.passedToCall, c.passed) << c.what;
            }
        }
    }
}

// Both the store at 1 and the load at 2 read i as an index, so its interval ends at 2. The array a
// and the scalar x are left out because their candidate bits are cleared.
TEST(LiveIntervals, OnlyCandidatesAndArraysIndexesAreTracked) {
    const FlowFunction function({{1, {"i = 2", "a[i] = 7", "x = a[i]", "return x"}}}, {{"a", 4}});
    std::vector<bool> candidates(function.slotNames().size(), true);
    candidates[function.slotNamed("a")] = false;
    candidates[function.slotNamed("x")] = false;
    const std::vector<LiveInterval> intervals = liveIntervals(function.flowBlocks(), candidates);
    ASSERT_EQ(intervals.size(), 1u);
    EXPECT_EQ(intervals[0].slot, function.slotNamed("i"));
    EXPECT_EQ(intervals[0].end, 2u);
}

// Two caller-saved registers, then two callee-saved ones, so a handful of intervals is enough to
// run out. The order within each list matters, since the tests expect the first free register.
const RegisterPools POOLS = {
    {Register::Rsi, Register::Rdi}, {Register::Rbx, Register::R12}, {}, false, {}};

// Registers by name, "" for a slot left in the frame.
std::vector<std::string> names(const std::vector<Register>& registers) {
    std::vector<std::string> named;
    for (Register reg : registers) {
        named.emplace_back(reg == Register::None ? "" : registerName(reg));
    }
    return named;
}

// The result is indexed by slot, whatever the order of the intervals; saved, when given, receives
// the callee-saved registers that were used.
std::vector<std::string> allocate(const std::vector<LiveInterval>& intervals, std::size_t slots,
                                  std::vector<std::string>* saved = nullptr) {
    const RegisterAllocation allocation = allocateRegisters(intervals, slots, POOLS);
    if (saved) {
        *saved = names(allocation.calleeSavedUsed);
    }
    return names(allocation.registers);
}

// Sharing a single position is enough to conflict: slot 1 starts at 3, where slot 0 ends, and must
// not get %rsi.
TEST(RegisterAllocation, OverlappingIntervalsGetDifferentRegisters) {
    // 0 and 1 overlap at position 3; 2 starts after 0 has ended.
    EXPECT_EQ(allocate({{0, 0, 3, false}, {1, 3, 6, false}, {2, 4, 5, false}}, 3),
              (std::vector<std::string>{"%rsi", "%rdi", "%rsi"}));
}

TEST(RegisterAllocation, ValuesAcrossCallsGetCalleeSavedRegisters) {
    std::vector<std::string> saved;
    // Slot 1 crosses no call and gets %rsi, so %r12 stays untouched and must not be listed as
    // saved.
    EXPECT_EQ(allocate({{0, 0, 9, true}, {1, 1, 2, false}}, 2, &saved),
              (std::vector<std::string>{"%rbx", "%rsi"}));
    EXPECT_EQ(saved, (std::vector<std::string>{"%rbx"}));
}

TEST(RegisterAllocation, TheIntervalThatEndsLastStaysInItsSlot) {
    // Five overlapping intervals for four registers: the longest one (slot
    // 1) loses its register to slot 4, which ends sooner.
    const std::vector<LiveInterval> intervals = {{0, 0, 10, false},
                                                 {1, 1, 50, false},
                                                 {2, 2, 10, false},
                                                 {3, 3, 10, false},
                                                 {4, 4, 10, false}};
    // Slots 2 and 3 cross no call but still get %rbx and %r12 once the caller-saved pair is taken.
    // At position 4 nothing is free; slot 1 ends at 50 against 10, so its %rdi passes to slot 4.
    EXPECT_EQ(allocate(intervals, 5),
              (std::vector<std::string>{"%rsi", "", "%rbx", "%r12", "%rdi"}));
}

TEST(RegisterAllocation, ACallerSavedRegisterIsNeverTakenAcrossACall) {
    // Both callee-saved registers are busy until 20; the crossing interval
    // cannot use a caller-saved one, and takes none from a value that ends
    // sooner.
    const std::vector<LiveInterval> intervals = {
        {0, 0, 20, true}, {1, 1, 20, true}, {2, 2, 30, false}, {3, 3, 25, true}};
    // %rdi is free at position 3, and slot 2 in %rsi ends later than slot 3, but neither register
    // would survive the call. The holders of %rbx and %r12 end at 20, before 25, so slot 3 goes
    // without.
    EXPECT_EQ(allocate(intervals, 4), (std::vector<std::string>{"%rbx", "%r12", "%rsi", ""}));
}

TEST(RegisterAllocation, AnArgumentTakesItsOwnRegisterOnceTheParameterIsRead) {
    // Slot 0 is the parameter that arrives in %rdi and is read at 0; slot 1
    // is only passed to a call that takes it in %rdi; slot 2 starts at 0,
    // before the parameter's register is free, and crosses a call.
    RegisterPools pools = POOLS;
    pools.argumentsInCallerSaved = true;
    pools.freeFrom = {{Register::Rdi, 1}};
    // Indexed by slot, while the intervals below are listed by start, which puts slot 2 before
    // slot 1. A preference is only a wish: slot 2 names %rdi too but gets %rbx because it crosses
    // a call.
    pools.preferred = {Register::None, Register::Rdi, Register::Rdi};
    const std::vector<LiveInterval> intervals = {
        {0, 0, 1, false, false}, {2, 0, 3, true, true}, {1, 2, 4, false, true}};
    EXPECT_EQ(names(allocateRegisters(intervals, 3, pools).registers),
              (std::vector<std::string>{"%rsi", "%rdi", "%rbx"}));
    // Without the parallel move an argument needs a callee-saved one.
    pools.argumentsInCallerSaved = false;
    // Slots 1 and 2 are both live at positions 2 and 3, so they cannot share one callee-saved
    // register.
    EXPECT_EQ(allocateRegisters(intervals, 3, pools).calleeSavedUsed.size(), 2u);
}

} // namespace
