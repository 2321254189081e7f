#include "codegen/assemblyWriter.h"

#include <charconv>
#include <cstring>

namespace {

// Output goes to the stream in pieces of about this size.
constexpr std::size_t FLUSH_SIZE = 1 << 16;

// Copies text or a number to `at` and gives the end of the copy. The room
// is made before a line is written, from the line's bound.
char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

char* put(char* at, std::int64_t number) { return std::to_chars(at, at + 20, number).ptr; }

// The most a line takes beyond its texts of unbounded length.
std::size_t lineBound(const MachineInstruction& instruction, const EmittedFunction& function) {
    return 192 + 2 * function.name.size() + instruction.operands[0].text.size() +
           instruction.operands[1].text.size();
}

char* putLabel(char* at, const Operand& operand, const EmittedFunction& function) {
    const auto own = [&](std::string_view suffix) {
        at = put(at, ".L");
        at = put(at, function.name);
        return put(at, suffix);
    };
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
        if (operand.index != Register::R11) {
            at = put(put(at, "_"), registerName(operand.index).substr(1));
        }
        return put(put(at, "_at"), static_cast<std::int64_t>(operand.line));
    case LabelKind::TrapSite:
        return put(put(at, ".Ltrap"), operand.value);
    case LabelKind::Local:
        return put(at, operand.value);
    case LabelKind::FunctionEnd:
        return own("_end");
    case LabelKind::Function:
        return put(at, function.name);
    case LabelKind::Symbol:
        return put(at, operand.text);
    case LabelKind::PltSymbol:
        return put(put(at, operand.text), "@PLT");
    case LabelKind::RuntimeFunction:
        return put(put(put(at, "vorn_"), operand.text), "@PLT");
    case LabelKind::StringPool:
        return put(put(at, ".LC"), operand.value);
    case LabelKind::DoublePool:
        return put(put(at, ".LCD"), operand.value);
    }
    return at;
}

// A base, an index and a scale: "(%rbp,%rbx,8)"; a scale of 1 is not written.
char* putAddress(char* at, Register base, Register index, std::uint8_t scale) {
    at = put(put(at, "("), registerName(base));
    if (index != Register::None) {
        at = put(put(at, ","), registerName(index));
        if (scale != 1) {
            at = put(put(at, ","), static_cast<std::int64_t>(scale));
        }
    }
    return put(at, ")");
}

// An operand of an instruction; a directive's numbers have no "$".
char* putOperand(char* at, const Operand& operand, const EmittedFunction& function,
                 bool directive) {
    switch (operand.kind) {
    case OperandKind::Register:
        return put(at, registerName(operand.reg, operand.width));
    case OperandKind::Immediate:
        if (!directive) {
            at = put(at, "$");
        }
        return operand.text.empty() ? put(at, operand.value) : put(at, operand.text);
    case OperandKind::FrameSlot:
        at = put(at, function.slotOffsets[operand.slot] + operand.value);
        return putAddress(at, Register::Rbp, operand.index, operand.scale);
    case OperandKind::Memory:
        if (operand.reg == Register::Rip) {
            Operand entry = label(operand.label, operand.slot);
            return put(putLabel(at, entry, function), "(%rip)");
        }
        if (operand.value != 0 || operand.zeroWritten) {
            at = put(at, operand.value);
        }
        return putAddress(at, operand.reg, operand.index, operand.scale);
    case OperandKind::Label:
        at = putLabel(at, operand, function);
        return operand.label == LabelKind::Local ? put(at, "f") : at;
    case OperandKind::None:
        break;
    }
    return at;
}

// The directives whose operand stands in a text of its own.
char* putDirective(char* at, const MachineInstruction& instruction,
                   const EmittedFunction& function) {
    const Operand& name = instruction.operands[0];
    switch (instruction.opcode) {
    case Opcode::TypeFunction:
        return put(putLabel(put(at, "\t.type "), name, function), ", @function\n");
    case Opcode::Size:
        at = putLabel(put(at, "\t.size "), name, function);
        return put(putLabel(put(at, ", .-"), name, function), "\n");
    default:
        return nullptr;
    }
}

} // namespace

AssemblyWriter::AssemblyWriter() : pending(FLUSH_SIZE) {}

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
    std::streambuf* buffer = out->rdbuf();
    const auto size = static_cast<std::streamsize>(text.size());
    if (!buffer || buffer->sputn(text.data(), size) != size) {
        out->setstate(std::ios::badbit);
    }
}

char* AssemblyWriter::reserve(std::size_t length) {
    if (length > pending.size() - pendingSize) {
        flush();
        if (length > pending.size()) {
            pending.resize(length);
        }
    }
    return pending.data() + pendingSize;
}

// A text longer than the whole buffer goes straight through.
void AssemblyWriter::write(std::string_view text) {
    if (text.size() > pending.size() - pendingSize) {
        flush();
        if (text.size() > pending.size()) {
            writeToStream(text);
            return;
        }
    }
    std::memcpy(pending.data() + pendingSize, text.data(), text.size());
    pendingSize += text.size();
}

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
    char* const begin = reserve(lineBound(instruction, function));
    char* at = begin;
    const OpcodeInfo& info = opcodeInfo(instruction.opcode);
    if (instruction.opcode == Opcode::Label) {
        at = put(putLabel(at, instruction.operands[0], function), ":\n");
    } else if (char* end = putDirective(at, instruction, function)) {
        at = end;
    } else {
        const bool directive = info.spelling.starts_with('.');
        at = put(put(at, "\t"), info.spelling);
        if (info.conditional) {
            at = put(at, conditionSuffix(instruction.condition));
        }
        for (std::size_t i = 0; i < info.operandCount; ++i) {
            at = put(at, i == 0 ? " " : ", ");
            at = putOperand(at, instruction.operands[i], function, directive);
        }
        at = put(at, "\n");
    }
    pendingSize += static_cast<std::size_t>(at - begin);
}

void AssemblyWriter::emit(std::span<const MachineInstruction> code,
                          const EmittedFunction& function) {
    for (const MachineInstruction& instruction : code) {
        emit(instruction, function);
    }
}
