#pragma once

// The x86-64 machine code of one function as instruction selection makes it:
// opcodes from one table, operands that say what they are (a register, a
// name's frame slot, an immediate, a label, a memory address). Directives
// that belong to the code (.loc, .cfi_*, .p2align, the function's .type and
// .size) are instructions too, so that the text writer, or an encoder of
// object code, meets them where they stand.
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

// The general registers in the encoding's order, then the xmm registers.
// A register operand says which width of it is meant.
enum class Register : std::uint8_t {
    Rax, Rcx, Rdx, Rbx, Rsp, Rbp, Rsi, Rdi,
    R8, R9, R10, R11, R12, R13, R14, R15,
    Xmm0, Xmm1, Xmm2, Xmm3, Xmm4, Xmm5, Xmm6, Xmm7,
    Xmm8, Xmm9, Xmm10, Xmm11, Xmm12, Xmm13, Xmm14, Xmm15,
    Rip,
    None,
};

enum class Width : std::uint8_t { Byte, Long, Quad };

bool isXmm(Register reg);
// "%rax", "%eax", "%al"; "%xmm3" whatever the width.
std::string_view registerName(Register reg, Width width = Width::Quad);

// The condition codes of jcc and setcc. NotZero is NotEqual's other spelling,
// kept apart so that the text keeps the spelling it was written with.
enum class Condition : std::uint8_t {
    Equal, NotEqual, Less, GreaterOrEqual, Greater, LessOrEqual,
    Below, AboveOrEqual, Above, BelowOrEqual, NotZero,
};

std::string_view conditionSuffix(Condition condition);
// The condition that holds exactly where `condition` does not.
Condition oppositeCondition(Condition condition);

// What a label operand, or a label placed by Opcode::Label, stands for. The
// names are the function's own (".Lf_B3") unless said otherwise.
enum class LabelKind : std::uint8_t {
    // A block by number: .Lf_B<n>, and .Lf_B<n>_body after a loop's test.
    Block,
    BlockBody,
    Return,
    // The frame clearing loop: .Lf_clear, then .Lf_clear<n>.
    ClearLoop,
    // An out-of-bounds exit: the length (number), the index register and
    // the source line (slot).
    IndexExit,
    // .Ltrap<n>, of the module.
    TrapSite,
    // A numeric local label: placed as "1:", referred to forwards as "1f".
    Local,
    FunctionEnd,
    // The function's own name.
    Function,
    // A symbol by its name (the operand's text), called directly or through
    // the procedure linkage table ("vorn_concat@PLT").
    Symbol,
    PltSymbol,
    // A function of the runtime by the rest of its name: vorn_<text>@PLT.
    RuntimeFunction,
    // The pools' entries, read relative to %rip: .LC<n> and .LCD<n>.
    StringPool,
    DoublePool,
};

enum class OperandKind : std::uint8_t { None, Register, Immediate, FrameSlot, Memory, Label };

// One operand. Only the fields of its kind mean anything:
//   Register   reg, width
//   Immediate  value; spelling, if the literal is written as the program had it
//   FrameSlot  slot (a name's number in its function), displacement (bytes
//              into the slot), index (scaled by 8, or None)
//   Memory     reg (the base, Rip for a pool entry's label), index, scale,
//              displacement, zeroWritten; a pool entry's label and number
//              (slot)
//   Label      label, number (value), index and line (slot) of an
//              IndexExit, text (Symbol)
// A function's code holds an operand pair per instruction, so the fields
// are laid out without padding between them: the one-byte fields, then the
// 32-bit ones, then the 64-bit value and the text's start (32 bytes in all;
// a std::string_view alone would take 16).
struct Operand {
    OperandKind kind = OperandKind::None;
    Register reg = Register::None;
    Width width = Width::Quad;
    Register index = Register::None;
    std::uint8_t scale = 1;
    LabelKind label = LabelKind::Block;
    // Memory: whether a zero displacement is written ("0(%rbx)", as the
    // address arithmetic of x + 0 has it).
    bool zeroWritten = false;
    std::uint32_t slot = 0;
    std::uint32_t textSize = 0;
    std::int64_t value = 0;
    // The text views what the caller gave, which outlives the code.
    const char* textData = nullptr;

    std::string_view text() const { return {textData, textSize}; }
    void setText(std::string_view newText) {
        textData = newText.data();
        textSize = static_cast<std::uint32_t>(newText.size());
    }
    bool is(OperandKind other) const { return kind == other; }
    bool isRegister(Register other) const { return kind == OperandKind::Register && reg == other; }
    // Texts compare by what they say, not where they are.
    bool operator==(const Operand& other) const;
};

// The constructors are small and made for every instruction: they are
// defined here, where the compiler can build the operand in its place.
inline Operand reg(Register reg, Width width = Width::Quad) {
    Operand operand;
    operand.kind = OperandKind::Register;
    operand.reg = reg;
    operand.width = width;
    return operand;
}

inline Operand immediate(std::int64_t value) {
    Operand operand;
    operand.kind = OperandKind::Immediate;
    operand.value = value;
    return operand;
}

// An integer literal as the program spelt it ("+5"), with its value.
inline Operand immediate(std::int64_t value, std::string_view spelling) {
    Operand operand = immediate(value);
    operand.setText(spelling);
    return operand;
}

inline Operand frameSlot(std::uint32_t slot, std::int64_t displacement = 0,
                         Register index = Register::None) {
    Operand operand;
    operand.kind = OperandKind::FrameSlot;
    operand.slot = slot;
    operand.value = displacement;
    operand.index = index;
    operand.scale = index == Register::None ? 1 : 8;
    return operand;
}

inline Operand memory(Register base, std::int64_t displacement = 0,
                      Register index = Register::None, std::uint8_t scale = 1) {
    Operand operand;
    operand.kind = OperandKind::Memory;
    operand.reg = base;
    operand.value = displacement;
    operand.index = index;
    operand.scale = scale;
    return operand;
}

inline Operand label(LabelKind kind, std::int64_t number = 0) {
    Operand operand;
    operand.kind = OperandKind::Label;
    operand.label = kind;
    operand.value = number;
    return operand;
}

inline Operand symbol(std::string_view name, bool throughPlt) {
    Operand operand = label(throughPlt ? LabelKind::PltSymbol : LabelKind::Symbol);
    operand.setText(name);
    return operand;
}

inline Operand runtimeFunction(std::string_view name) {
    Operand operand = label(LabelKind::RuntimeFunction);
    operand.setText(name);
    return operand;
}

inline Operand indexExit(std::int64_t length, Register index, std::uint32_t line) {
    Operand operand = label(LabelKind::IndexExit, length);
    operand.index = index;
    operand.slot = line;
    return operand;
}

// A pool entry as a memory operand: .LC<n>(%rip).
inline Operand poolEntry(LabelKind pool, std::int64_t number) {
    Operand operand = memory(Register::Rip);
    operand.label = pool;
    operand.slot = static_cast<std::uint32_t>(number);
    return operand;
}

enum class Opcode : std::uint8_t {
    // Integer moves and arithmetic, 64 bits unless the mnemonic says.
    Movq, Movzbq, Leaq, Addq, Subq, Imulq, Negq, Andq, Orq, Xorq, Xorl, Testq, Cmpq, Cqto,
    Idivq, Decq, Pushq, Popq, Setcc,
    // Control.
    Jmp, Jcc, Call, Leave, Ret,
    // Doubles and xmm registers.
    Movsd, Movapd, Movups, Cvtsi2sdq, Ucomisd, Addsd, Subsd, Mulsd, Divsd, Xorpd, Pxor,
    // Not instructions: a label placed here, and the directives of the code.
    Label, Loc, P2Align, Globl, TypeFunction, Size, CfiStartProc, CfiEndProc, CfiDefCfa,
    CfiDefCfaOffset, CfiDefCfaRegister, CfiOffset, CfiRememberState, CfiRestoreState,
};

// Operand kinds as a set, for the opcode table.
enum OperandKinds : std::uint8_t {
    NO_OPERAND = 0,
    REGISTER = 1 << 0,
    IMMEDIATE = 1 << 1,
    IN_MEMORY = 1 << 2,
    LABEL = 1 << 3,
    // Any place a value may be read from.
    VALUE = REGISTER | IMMEDIATE | IN_MEMORY,
    // Any place a value may be written to.
    PLACE = REGISTER | IN_MEMORY,
};

struct OpcodeInfo {
    // The text: a mnemonic ("movq", "j" before the condition), or a
    // directive with its dot.
    std::string_view spelling;
    std::uint8_t operandCount;
    // By operand, in the order written: the kinds each may be (a frame slot
    // and a memory address are both IN_MEMORY).
    std::uint8_t kinds[2];
    // Whether the instruction takes a condition code.
    bool conditional;
};

const OpcodeInfo& opcodeInfo(Opcode opcode);

// One instruction: operands in the order the text writes them, source
// first.
struct MachineInstruction {
    Opcode opcode = Opcode::Ret;
    Condition condition = Condition::Equal;
    Operand operands[2];

    bool operator==(const MachineInstruction&) const = default;
};

inline MachineInstruction instruction(Opcode opcode) {
    MachineInstruction made;
    made.opcode = opcode;
    return made;
}

inline MachineInstruction instruction(Opcode opcode, const Operand& only) {
    MachineInstruction made;
    made.opcode = opcode;
    made.operands[0] = only;
    return made;
}

inline MachineInstruction instruction(Opcode opcode, const Operand& source,
                                      const Operand& destination) {
    MachineInstruction made;
    made.opcode = opcode;
    made.operands[0] = source;
    made.operands[1] = destination;
    return made;
}

inline MachineInstruction conditional(Opcode opcode, Condition condition, const Operand& only) {
    MachineInstruction made = instruction(opcode, only);
    made.condition = condition;
    return made;
}

// A function's code as it grows. Its blocks are allocated one at a time, so
// that a long function holds no spare room beyond its last block, and
// nothing is copied as it grows (a vector holds its old and new buffer
// while it doubles).
using MachineCode = std::deque<MachineInstruction>;

// Whether every operand is of a kind its opcode takes, and no two are in
// memory.
bool isWellFormed(const MachineInstruction& instruction);

// Reads an instruction of the form the operator table spells its code in:
// "addq %rcx, %rax", "sete %al", "cqto" (registers and $immediates only).
// Throws std::invalid_argument for any other text.
MachineInstruction readInstructionText(std::string_view text);
// Each "\n"-separated line of `text`.
std::vector<MachineInstruction> readInstructionLines(std::string_view text);
