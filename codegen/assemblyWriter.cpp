/*
 * Turns machine instructions into assembly text, gathered in one buffer and passed to the stream
 * in large pieces. Texts that recur, such as opcodes, registers and a function's frame slots, are
 * prepared as short fixed-size blocks, so a line is mostly block copies. A stream is set first;
 * each emit then prepares the function's label prefix and slot texts and writes its lines straight
 * into the buffer through a moving pointer. Ready-made text is appended to the same buffer, which
 * keeps everything in order. The last line must be followed by a flush.
 */
#include "codegen/assemblyWriter.h"

#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Output goes to the stream in pieces of about this size.
constexpr std::size_t FLUSH_SIZE = 1 << 16;

// Copies text or a number to `at` and gives the end of the copy. The room
// is made before a line is written, from the line's bound.
char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// 20 characters hold the longest value, -9223372036854775808, so the conversion cannot run out of
// room.
char* put(char* at, std::int64_t number) { return std::to_chars(at, at + 20, number).ptr; }

// The whole block is copied, which the compiler does in a move or two; the
// bound leaves room for it.
char* put(char* at, const AssemblyWriter::ShortText& text) {
    std::memcpy(at, text.text, sizeof text.text);
    // Only the text's own length counts; the next piece overwrites the rest of the block.
    return at + text.size;
}

AssemblyWriter::ShortText shortText(std::string_view text) {
    AssemblyWriter::ShortText made;
    if (text.size() > sizeof made.text) {
        throw std::logic_error("text too long for a short text: " + std::string(text));
    }
    std::memcpy(made.text, text.data(), text.size());
    made.size = static_cast<std::uint8_t>(text.size());
    return made;
}

// The most a line takes beyond its texts of unbounded length.
std::size_t lineBound(const MachineInstruction& instruction, const EmittedFunction& function) {
    // The name counts twice because .size writes it twice, and because two operands can each be a
    // label built from it. The 256 covers the fixed parts, the numbers and the tails of block
    // copies, so a longer line form needs a larger bound.
    return 256 + 2 * function.name.size() + instruction.operands[0].textSize +
           instruction.operands[1].textSize;
}

} // namespace

// Labels that belong to a function carry its name, so equal block numbers in two functions do not
// clash: block 3 of main is .Lmain_B3. Trap sites and pool entries have no such prefix, so their
// numbers must be unique in the whole output.
char* AssemblyWriter::putLabel(char* at, const Operand& operand, const EmittedFunction& function) {
    const auto own = [&](std::string_view suffix) { return put(put(at, ownPrefix), suffix); };
    switch (operand.label) {
    case LabelKind::Block:
        return put(own("_B"), operand.value);
    case LabelKind::BlockBody:
        return put(put(own("_B"), operand.value), "_body");
    case LabelKind::Return:
        return own("_return");
    case LabelKind::ClearLoop:
        at = own("_clear");
        return operand.value == 0 ? at : put(at, operand.value);
    case LabelKind::IndexExit:
        at = put(own("_index_error_"), operand.value);
        // R11 goes unnamed, while another index register becomes part of the label, without its
        // leading %. Exits that differ only in the register thus stay distinct.
        if (operand.index != Register::R11) {
            at = put(put(at, "_"), registerName(operand.index).substr(1));
        }
        return put(put(at, "_at"), static_cast<std::int64_t>(operand.slot));
    case LabelKind::TrapSite:
        return put(put(at, ".Ltrap"), operand.value);
    case LabelKind::Local:
        return put(at, operand.value);
    case LabelKind::FunctionEnd:
        return own("_end");
    case LabelKind::Function:
        return put(at, function.name);
    case LabelKind::Symbol:
        return put(at, operand.text());
    case LabelKind::PltSymbol:
        return put(put(at, operand.text()), "@PLT");
    case LabelKind::RuntimeFunction:
        return put(put(put(at, "vorn_"), operand.text()), "@PLT");
    case LabelKind::StringPool:
        return put(put(at, ".LC"), operand.value);
    case LabelKind::DoublePool:
        return put(put(at, ".LCD"), operand.value);
    }
    return at;
}

// A base, an index and a scale: "(%rbp,%rbx,8)"; a scale of 1 is not written.
char* AssemblyWriter::putAddress(char* at, Register base, Register index, std::uint8_t scale) {
    *at++ = '(';
    // Address registers are written at their 64-bit names, whatever the width of the operand.
    at = put(at, registerTexts[static_cast<std::size_t>(Width::Quad)][static_cast<std::size_t>(base)]);
    if (index != Register::None) {
        *at++ = ',';
        at = put(at,
                 registerTexts[static_cast<std::size_t>(Width::Quad)][static_cast<std::size_t>(index)]);
        if (scale != 1) {
            *at++ = ',';
            at = put(at, static_cast<std::int64_t>(scale));
        }
    }
    *at++ = ')';
    return at;
}

// An operand of an instruction; a directive's numbers have no "$".
char* AssemblyWriter::putOperand(char* at, const Operand& operand,
                                 const EmittedFunction& function, bool directive) {
    switch (operand.kind) {
    case OperandKind::Register:
        return put(at, registerTexts[static_cast<std::size_t>(operand.width)]
                                    [static_cast<std::size_t>(operand.reg)]);
    case OperandKind::Immediate:
        if (!directive) {
            *at++ = '$';
        }
        // A text, when there is one, takes the place of the number.
        return operand.textSize == 0 ? put(at, operand.value) : put(at, operand.text());
    case OperandKind::FrameSlot:
        if (operand.value == 0 && operand.index == Register::None) {
            return put(at, slotTexts[operand.slot]);
        }
        // The offset within the slot is added to the slot's own: a slot at -40 with value 8 gives
        // -32(%rbp).
        at = put(at, function.slotOffsets[operand.slot] + operand.value);
        return putAddress(at, Register::Rbp, operand.index, operand.scale);
    case OperandKind::Memory:
        // For an address relative to %rip, slot carries the label's number and not a frame slot.
        if (operand.reg == Register::Rip) {
            Operand entry = label(operand.label, operand.slot);
            return put(putLabel(at, entry, function), "(%rip)");
        }
        // A zero displacement is left out, (%rax), unless the operand asks for it, 0(%rax).
        if (operand.value != 0 || operand.zeroWritten) {
            at = put(at, operand.value);
        }
        return putAddress(at, operand.reg, operand.index, operand.scale);
    case OperandKind::Label:
        at = putLabel(at, operand, function);
        // A reference to a numeric label needs a direction, and f means the next one further on.
        // The definition goes through putLabel alone and stays bare, so such jumps can only go
        // forward.
        if (operand.label == LabelKind::Local) {
            *at++ = 'f';
        }
        return at;
    case OperandKind::None:
        break;
    }
    return at;
}

// The directives whose operand stands in a text of its own: .type and .size.
char* AssemblyWriter::putDirective(char* at, const MachineInstruction& instruction,
                                   const EmittedFunction& function) {
    const Operand& name = instruction.operands[0];
    if (instruction.opcode == Opcode::TypeFunction) {
        return put(putLabel(put(at, "\t.type "), name, function), ", @function");
    }
    // The size is the current position minus the function's label, so this directive belongs right
    // after the function's last instruction.
    at = putLabel(put(at, "\t.size "), name, function);
    return putLabel(put(at, ", .-"), name, function);
}

// The tables are indexed by enumerator value, so CfiRestoreState and Rip must remain the last
// opcode and register; one added after them would have no entry.
AssemblyWriter::AssemblyWriter() : pending(FLUSH_SIZE) {
    for (std::size_t opcode = 0; opcode <= static_cast<std::size_t>(Opcode::CfiRestoreState);
         ++opcode) {
        const OpcodeInfo& info = opcodeInfo(static_cast<Opcode>(opcode));
        // A conditional opcode gets no space yet, since its condition suffix must follow directly:
        // j, then ne, then the space.
        const bool spaced = info.operandCount > 0 && !info.conditional;
        opcodeTexts.push_back({shortText("\t" + std::string(info.spelling) + (spaced ? " " : "")),
                               info.operandCount, info.conditional,
                               info.spelling.starts_with('.')});
    }
    for (const Width width : {Width::Byte, Width::Long, Width::Quad}) {
        for (std::size_t named = 0; named <= static_cast<std::size_t>(Register::Rip); ++named) {
            registerTexts[static_cast<std::size_t>(width)].push_back(
                shortText(registerName(static_cast<Register>(named), width)));
        }
    }
}

// Drops whatever is still pending, so flush before changing to another stream.
void AssemblyWriter::start(std::ostream& output) {
    out = &output;
    pendingSize = 0;
}

void AssemblyWriter::flush() {
    if (out) {
        writeToStream({pending.data(), pendingSize});
    }
    pendingSize = 0;
}

// A short write fails the stream as a formatted write would.
void AssemblyWriter::writeToStream(std::string_view text) {
    // Writes to the stream's buffer directly, so the failure has to be recorded by hand; a caller
    // sees it by testing the stream, as benchProgramAssembly does for its exit status.
    std::streambuf* buffer = out->rdbuf();
    const auto size = static_cast<std::streamsize>(text.size());
    if (!buffer || buffer->sputn(text.data(), size) != size) {
        out->setstate(std::ios::badbit);
    }
}

// The buffer grows only for a single line that exceeds it whole, and may move then, so pointers
// into it must be taken afterwards.
void AssemblyWriter::makeRoom(std::size_t length) {
    flush();
    if (length > pending.size()) {
        pending.resize(length);
    }
}

// A text longer than the whole buffer goes straight through.
void AssemblyWriter::write(std::string_view text) {
    if (text.size() > pending.size() - pendingSize) {
        // What is pending goes out first, or a long text sent straight through would overtake it.
        flush();
        if (text.size() > pending.size()) {
            writeToStream(text);
            return;
        }
    }
    std::memcpy(pending.data() + pendingSize, text.data(), text.size());
    pendingSize += text.size();
}

// The pieces are joined as they are; spaces and commas are up to the caller.
void AssemblyWriter::line(std::initializer_list<std::string_view> pieces) {
    write("\t");
    for (std::string_view piece : pieces) {
        write(piece);
    }
    write("\n");
}

void AssemblyWriter::placeLabel(std::string_view label) {
    write(label);
    write(":\n");
}

void AssemblyWriter::emit(const MachineInstruction& instruction, const EmittedFunction& function) {
    emit(std::span(&instruction, 1), function);
}

// The preparation costs time for every slot of the function, so one call with all the code is much
// cheaper than a call for each instruction.
void AssemblyWriter::emit(std::span<const MachineInstruction> code,
                          const EmittedFunction& function) {
    startFunction(function);
    for (const MachineInstruction& instruction : code) {
        emitOne(instruction, function);
    }
}

void AssemblyWriter::emit(const MachineCode& code, const EmittedFunction& function) {
    startFunction(function);
    for (const MachineInstruction& instruction : code) {
        emitOne(instruction, function);
    }
}

// Must run before emitOne, which reads the prefix and slot texts of the current function; slot
// offsets have to be final by now.
void AssemblyWriter::startFunction(const EmittedFunction& function) {
    ownPrefix = ".L";
    ownPrefix += function.name;
    slotTexts.clear();
    // As many as the function has: a long function's slots would otherwise
    // leave the vector's doubled room in the peak.
    slotTexts.reserve(function.slotOffsets.size());
    for (const int offset : function.slotOffsets) {
        // At most 20 characters of number and 6 of (%rbp) fit in the 32.
        char text[32];
        char* end = put(put(text, static_cast<std::int64_t>(offset)), "(%rbp)");
        slotTexts.push_back(shortText({text, static_cast<std::size_t>(end - text)}));
    }
}

void AssemblyWriter::emitOne(const MachineInstruction& instruction,
                             const EmittedFunction& function) {
    // The only check for room on this path; the puts below write without one.
    char* const begin = reserve(lineBound(instruction, function));
    char* at = begin;
    const OpcodeText& info = opcodeTexts[static_cast<std::size_t>(instruction.opcode)];
    if (instruction.opcode == Opcode::Label) {
        at = putLabel(at, instruction.operands[0], function);
        *at++ = ':';
    } else if (instruction.opcode == Opcode::TypeFunction || instruction.opcode == Opcode::Size) {
        at = putDirective(at, instruction, function);
    } else {
        at = put(at, info.text);
        if (info.conditional) {
            at = put(at, conditionSuffix(instruction.condition));
            *at++ = ' ';
        }
        // Most operands are registers and frame slots, written here without
        // a call.
        for (std::size_t i = 0; i < info.operandCount; ++i) {
            // The one separator stands before the second operand, so this form serves two operands
            // at most.
            if (i == 1) {
                *at++ = ',';
                *at++ = ' ';
            }
            const Operand& operand = instruction.operands[i];
            // These two branches must give the same text as putOperand.
            if (operand.kind == OperandKind::Register) {
                at = put(at, registerTexts[static_cast<std::size_t>(operand.width)]
                                          [static_cast<std::size_t>(operand.reg)]);
            } else if (operand.kind == OperandKind::FrameSlot && operand.value == 0 &&
                       operand.index == Register::None) {
                at = put(at, slotTexts[operand.slot]);
            } else {
                at = putOperand(at, operand, function, info.directive);
            }
        }
    }
    *at++ = '\n';
    // The line joins the output only here, by its exact length, which leaves out the tail of the
    // last block copy.
    pendingSize += static_cast<std::size_t>(at - begin);
}
