#pragma once

// The DWARF description of a module that -g adds: one compile unit, a
// subprogram per function with its parameters and variables, and the types
// they name. The line table is the assembler's, built from the .loc entries.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One parameter or variable.
struct DebugVariable {
    std::string name;
    // The Vorn type name: int, double, boolean, character or string.
    std::string type;
    // The element count of an array, else 0.
    int arrayLength = 0;
    int line = 0;
    bool parameter = false;
    // Where its slot lies from the canonical frame address. None when no
    // slot always holds the value (it lives in a register, or nowhere): the
    // debugger then says it is optimized out rather than show a stale value.
    std::optional<int> frameOffset;
};

struct DebugFunction {
    std::string name;
    // "void" for a function without a result.
    std::string returnType;
    int line = 0;
    // The label just past the function's code.
    std::string endLabel;
    std::vector<DebugVariable> variables;
};

// The labels around the module's code, which the compile unit's range names.
inline constexpr std::string_view TEXT_START_LABEL = ".Ltext0";
inline constexpr std::string_view TEXT_END_LABEL = ".Letext0";

// The .debug_info, .debug_abbrev and (empty, the assembler fills it)
// .debug_line sections as assembly text.
std::string debugInfoSections(std::string_view sourceName, std::string_view directory,
                              const std::vector<DebugFunction>& functions);
