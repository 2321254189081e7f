#pragma once

// Writes machine code as AT&T-syntax assembly text, and the module's own
// lines (sections, pools, tables) around it. Output collects in a buffer
// that goes to the stream in large pieces.
#include "codegen/machineCode.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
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
    void emit(const MachineCode& code, const EmittedFunction& function);

    // A short text copied as one fixed-size block: a register's name, an
    // opcode's text with its tab and space.
    struct ShortText {
        char text[24] = {};
        std::uint8_t size = 0;
    };

private:
    // The function's own label prefix and slot texts, for the code to come.
    void startFunction(const EmittedFunction& function);
    void emitOne(const MachineInstruction& instruction, const EmittedFunction& function);
    char* putLabel(char* at, const Operand& operand, const EmittedFunction& function);
    char* putOperand(char* at, const Operand& operand, const EmittedFunction& function,
                     bool directive);
    char* putAddress(char* at, Register base, Register index, std::uint8_t scale);
    char* putDirective(char* at, const MachineInstruction& instruction,
                       const EmittedFunction& function);
    // Room for `length` more bytes in the buffer; gives where they go.
    char* reserve(std::size_t length) {
        if (length > pending.size() - pendingSize) {
            makeRoom(length);
        }
        return pending.data() + pendingSize;
    }
    void makeRoom(std::size_t length);
    void writeToStream(std::string_view text);

    std::ostream* out = nullptr;
    // Output not yet handed to `out`: the first pendingSize bytes.
    std::vector<char> pending;
    std::size_t pendingSize = 0;
    // By opcode: "\tmovq " (no space for an opcode without operands, none
    // before a condition), and what the line needs of its opcode.
    struct OpcodeText {
        ShortText text;
        std::uint8_t operandCount;
        bool conditional;
        bool directive;
    };
    std::vector<OpcodeText> opcodeTexts;
    // By slot of the function being written: "-24(%rbp)".
    std::vector<ShortText> slotTexts;
    // By width, then by register.
    std::vector<ShortText> registerTexts[3];
    // ".L" and the name of the function being written.
    std::string ownPrefix;
};
