#pragma once

// What -g tells the debugger of one function: its line and result type, and
// where each of its parameters and variables lives.
#include "codegen/debugInfo.h"
#include "shared/symboltable/symbolTable.h"

#include <span>
#include <string>
#include <string_view>

// A name's place as the finished function has it.
struct DescribedSlot {
    std::string_view name;
    // The displacement from %rbp of its lowest address.
    int offset = 0;
    // Whether -O keeps the name in a register.
    bool inRegister = false;
};

// inMemory: whether the function's slots are in a frame reached through
// %rbp (not so for a function without a frame or without a frame pointer).
DebugFunction describeFunction(const SymbolTable& symbolTable, const std::string& name,
                               std::span<const DescribedSlot> slots, bool inMemory,
                               const std::string& endLabel);
