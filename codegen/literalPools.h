#pragma once

// The string and double pools of a module: every literal gets one label in
// read-only data, shared by all its uses.
#include "codegen/assemblyWriter.h"
#include "codegen/nameTable.h"

#include <cstdint>
#include <string_view>

class LiteralPools {
public:
    void clear();
    // The literal's number in its pool, which labels it ".LC<number>" (a
    // string, with its quotes) or ".LCD<number>" (a double).
    std::uint32_t internString(std::string_view literal);
    std::uint32_t internDouble(std::string_view literal);
    // The .rodata section with both pools, if either has a literal.
    void write(AssemblyWriter& writer) const;

private:
    NameTable<std::uint32_t> stringNumbers;
    NameTable<std::uint32_t> doubleNumbers;
};
