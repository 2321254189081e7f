#pragma once

// Writes machine code as AT&T-syntax assembly text, and the module's own
// lines (sections, pools, tables) around it. Output collects in a buffer
// that goes to the stream in large pieces.
#include "codegen/machineCode.h"

#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

// What the text of a function's labels and frame slots is made from.
struct EmittedFunction {
    std::string_view name;
    // By slot: the displacement from %rbp of its lowest address.
    std::span<const int> slotOffsets;
};

class AssemblyWriter {
public:
    AssemblyWriter();

    // Output goes to `output` from here on; what is pending is dropped.
    void start(std::ostream& output);
    // Hands what is pending to the stream.
    void flush();

    // Text as it is.
    void write(std::string_view text);
    // A tab, the pieces, a newline.
    void line(std::initializer_list<std::string_view> pieces);
    // "label:" on a line of its own.
    void placeLabel(std::string_view label);

    void emit(const MachineInstruction& instruction, const EmittedFunction& function);
    void emit(std::span<const MachineInstruction> code, const EmittedFunction& function);

private:
    // Room for `length` more bytes in the buffer; gives where they go.
    char* reserve(std::size_t length);
    void writeToStream(std::string_view text);

    std::ostream* out = nullptr;
    // Output not yet handed to `out`: the first pendingSize bytes.
    std::vector<char> pending;
    std::size_t pendingSize = 0;
};
