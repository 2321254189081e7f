/*
 * Answers questions about x86-64 machine code from three constant tables: register names,
 * condition codes and opcodes. Each table is indexed by the numeric value of its enum, so a lookup
 * is one array access and the rows must stay in the enum's order. Reading text goes the other way:
 * a line is split into mnemonic and operands, the tables are searched for each name, and the row's
 * position becomes the enum value. The instruction built that way must then pass the same operand
 * check that callers can run on instructions they make themselves. Nothing here changes after
 * start-up, so calls may come in any order.
 */
#include "codegen/machineCode.h"

#include <array>
#include <charconv>
#include <stdexcept>
#include <string>

namespace {

// An empty name means that the register has no name of that width in the table, as for the xmm
// registers and %rip. Both the lookup by register and the search by text test for it.
struct RegisterNames {
    std::string_view quad;
    std::string_view longWord;
    std::string_view byte;
};

// By Register, in its order. The byte and 32-bit names the code uses are
// those of %rax, %rcx and %rdi; the others are there for completeness.
constexpr std::array<RegisterNames, 33> REGISTERS = {{
    {"%rax", "%eax", "%al"},     {"%rcx", "%ecx", "%cl"},     {"%rdx", "%edx", "%dl"},
    {"%rbx", "%ebx", "%bl"},     {"%rsp", "%esp", "%spl"},    {"%rbp", "%ebp", "%bpl"},
    {"%rsi", "%esi", "%sil"},    {"%rdi", "%edi", "%dil"},    {"%r8", "%r8d", "%r8b"},
    {"%r9", "%r9d", "%r9b"},     {"%r10", "%r10d", "%r10b"},  {"%r11", "%r11d", "%r11b"},
    {"%r12", "%r12d", "%r12b"},  {"%r13", "%r13d", "%r13b"},  {"%r14", "%r14d", "%r14b"},
    {"%r15", "%r15d", "%r15b"},  {"%xmm0", "", ""},           {"%xmm1", "", ""},
    {"%xmm2", "", ""},           {"%xmm3", "", ""},           {"%xmm4", "", ""},
    {"%xmm5", "", ""},           {"%xmm6", "", ""},           {"%xmm7", "", ""},
    {"%xmm8", "", ""},           {"%xmm9", "", ""},           {"%xmm10", "", ""},
    {"%xmm11", "", ""},          {"%xmm12", "", ""},          {"%xmm13", "", ""},
    {"%xmm14", "", ""},          {"%xmm15", "", ""},          {"%rip", "", ""},
}};

// By Condition, in its order, with the opposite of each.
struct ConditionRow {
    std::string_view suffix;
    Condition opposite;
};
constexpr std::array<ConditionRow, 11> CONDITIONS = {{
    {"e", Condition::NotEqual},
    {"ne", Condition::Equal},
    {"l", Condition::GreaterOrEqual},
    {"ge", Condition::Less},
    {"g", Condition::LessOrEqual},
    {"le", Condition::Greater},
    {"b", Condition::AboveOrEqual},
    {"ae", Condition::Below},
    {"a", Condition::BelowOrEqual},
    {"be", Condition::Above},
    {"nz", Condition::Equal},
}};

// By Opcode, in its order.
constexpr std::array<OpcodeInfo, 49> OPCODES = {{
    {"movq", 2, {VALUE, PLACE}, false},
    {"movzbq", 2, {REGISTER, REGISTER}, false},
    {"leaq", 2, {IN_MEMORY, REGISTER}, false},
    {"addq", 2, {VALUE, PLACE}, false},
    {"subq", 2, {VALUE, PLACE}, false},
    {"imulq", 2, {VALUE, REGISTER}, false},
    {"negq", 1, {PLACE}, false},
    {"andq", 2, {VALUE, PLACE}, false},
    {"orq", 2, {VALUE, PLACE}, false},
    {"xorq", 2, {VALUE, PLACE}, false},
    {"xorl", 2, {REGISTER, REGISTER}, false},
    {"testq", 2, {REGISTER | IMMEDIATE, PLACE}, false},
    {"cmpq", 2, {VALUE, PLACE}, false},
    {"cqto", 0, {}, false},
    {"idivq", 1, {PLACE}, false},
    {"decq", 1, {PLACE}, false},
    {"pushq", 1, {REGISTER}, false},
    {"popq", 1, {REGISTER}, false},
    {"set", 1, {REGISTER}, true},
    {"jmp", 1, {LABEL}, false},
    {"j", 1, {LABEL}, true},
    {"call", 1, {LABEL}, false},
    {"leave", 0, {}, false},
    {"ret", 0, {}, false},
    {"movsd", 2, {PLACE, PLACE}, false},
    {"movapd", 2, {REGISTER, REGISTER}, false},
    {"movups", 2, {PLACE, PLACE}, false},
    {"cvtsi2sdq", 2, {PLACE, REGISTER}, false},
    {"ucomisd", 2, {PLACE, REGISTER}, false},
    {"addsd", 2, {PLACE, REGISTER}, false},
    {"subsd", 2, {PLACE, REGISTER}, false},
    {"mulsd", 2, {PLACE, REGISTER}, false},
    {"divsd", 2, {PLACE, REGISTER}, false},
    {"xorpd", 2, {PLACE, REGISTER}, false},
    {"pxor", 2, {PLACE, REGISTER}, false},
    {"", 1, {LABEL}, false},
    {".loc 1", 1, {IMMEDIATE}, false},
    {".p2align", 1, {IMMEDIATE}, false},
    {".globl", 1, {LABEL}, false},
    {".type", 1, {LABEL}, false},
    {".size", 1, {LABEL}, false},
    {".cfi_startproc", 0, {}, false},
    {".cfi_endproc", 0, {}, false},
    {".cfi_def_cfa", 2, {REGISTER, IMMEDIATE}, false},
    {".cfi_def_cfa_offset", 1, {IMMEDIATE}, false},
    {".cfi_def_cfa_register", 1, {REGISTER}, false},
    {".cfi_offset", 2, {REGISTER, IMMEDIATE}, false},
    {".cfi_remember_state", 0, {}, false},
    {".cfi_restore_state", 0, {}, false},
}};
// Ties the array's size to the last enumerator, so an opcode added before CfiRestoreState stops
// the build until the table grows too. The order of the rows is not checked: two swapped rows
// would still compile and give both opcodes the wrong spelling and operands.
static_assert(OPCODES.size() == static_cast<std::size_t>(Opcode::CfiRestoreState) + 1);

// Maps an operand to a single bit, so that one AND with an opcode's kinds tells whether it is
// accepted. An absent operand gives 0, which no set of kinds contains.
std::uint8_t kindBit(const Operand& operand) {
    switch (operand.kind) {
    case OperandKind::Register:
        return REGISTER;
    case OperandKind::Immediate:
        return IMMEDIATE;
    case OperandKind::FrameSlot:
    case OperandKind::Memory:
        return IN_MEMORY;
    case OperandKind::Label:
        return LABEL;
    case OperandKind::None:
        break;
    }
    return NO_OPERAND;
}

// A register by any of its names and widths.
Operand readRegister(std::string_view text) {
    for (std::size_t i = 0; i < REGISTERS.size(); ++i) {
        const auto named = static_cast<Register>(i);
        if (REGISTERS[i].quad == text) {
            return reg(named);
        }
        // Without the test for an empty name, an empty operand text, as in "addq , %rax", would
        // match the first xmm row instead of reaching the throw.
        if (!REGISTERS[i].longWord.empty() && REGISTERS[i].longWord == text) {
            return reg(named, Width::Long);
        }
        if (!REGISTERS[i].byte.empty() && REGISTERS[i].byte == text) {
            return reg(named, Width::Byte);
        }
    }
    throw std::invalid_argument("not a register: " + std::string(text));
}

// A leading '$' makes the text an immediate; anything else must be a register name, so an address
// such as "8(%rax)" ends in the register error.
Operand readOperandText(std::string_view text) {
    if (text.starts_with('$')) {
        std::int64_t value = 0;
        const char* end = text.data() + text.size();
        const auto read = std::from_chars(text.data() + 1, end, value);
        // Both tests are needed: the error code catches "$" alone and values outside 64 bits, and
        // the end pointer catches trailing characters, as in "$5x". A minus sign is read, but
        // std::from_chars takes no plus sign, so "$+5" is refused.
        if (read.ec != std::errc() || read.ptr != end) {
            throw std::invalid_argument("not an immediate: " + std::string(text));
        }
        return immediate(value);
    }
    return readRegister(text);
}

} // namespace

// Seven one-byte fields and one byte of padding make 8, the two 32-bit fields 8 more, and the
// value and the text pointer 16, given 64-bit pointers.
static_assert(sizeof(Operand) == 32, "the layout the header describes");

// Compares the fields whatever the kind, even those that mean nothing for it, so equal operands
// must agree there too; the constructors leave such fields at their defaults. An immediate with a
// spelling differs from a plain one of the same value. MachineInstruction's defaulted comparison
// relies on this, so a new field has to be added here.
bool Operand::operator==(const Operand& other) const {
    return kind == other.kind && reg == other.reg && width == other.width &&
           index == other.index && scale == other.scale && label == other.label &&
           zeroWritten == other.zeroWritten && slot == other.slot && value == other.value &&
           text() == other.text();
}

// Relies on the xmm registers being consecutive in the enum. The upper bound keeps out Rip and
// None, which come after them.
bool isXmm(Register reg) { return reg >= Register::Xmm0 && reg <= Register::Xmm15; }

// The register must not be None, which has no row in the table. Where the width asked for has no
// name, the quad name is returned.
std::string_view registerName(Register reg, Width width) {
    const RegisterNames& names = REGISTERS[static_cast<std::size_t>(reg)];
    switch (width) {
    case Width::Byte:
        return names.byte.empty() ? names.quad : names.byte;
    case Width::Long:
        return names.longWord.empty() ? names.quad : names.longWord;
    case Width::Quad:
        break;
    }
    return names.quad;
}

std::string_view conditionSuffix(Condition condition) {
    return CONDITIONS[static_cast<std::size_t>(condition)].suffix;
}

// Applying this twice does not always restore the spelling: NotZero gives Equal, and Equal gives
// NotEqual, so "nz" comes back as "ne".
Condition oppositeCondition(Condition condition) {
    return CONDITIONS[static_cast<std::size_t>(condition)].opposite;
}

const OpcodeInfo& opcodeInfo(Opcode opcode) { return OPCODES[static_cast<std::size_t>(opcode)]; }

bool isWellFormed(const MachineInstruction& instruction) {
    const OpcodeInfo& info = opcodeInfo(instruction.opcode);
    int inMemory = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        const std::uint8_t bit = kindBit(instruction.operands[i]);
        // Within the opcode's operand count the kind must be in the accepted set, which also
        // rejects a missing operand since its bit is 0. Beyond the count the operand must be
        // absent.
        if (i < info.operandCount ? (bit & info.kinds[i]) == 0 : bit != NO_OPERAND) {
            return false;
        }
        inMemory += bit == IN_MEMORY ? 1 : 0;
    }
    // The kinds alone would let movq have memory on both sides, as VALUE and PLACE each include
    // IN_MEMORY, but an x86-64 instruction of this sort can address memory through one operand at
    // most.
    return inMemory < 2;
}

MachineInstruction readInstructionText(std::string_view text) {
    const std::size_t space = text.find(' ');
    const std::string_view mnemonic = text.substr(0, space);
    MachineInstruction read;
    bool known = false;
    for (std::size_t i = 0; i < OPCODES.size() && !known; ++i) {
        const OpcodeInfo& info = OPCODES[i];
        // Labels and directives are not readable here. Skipping the empty spelling of
        // Opcode::Label also keeps an empty text from matching it, so that it is reported as
        // unknown.
        if (info.spelling.empty() || info.spelling.starts_with('.')) {
            continue;
        }
        read.opcode = static_cast<Opcode>(i);
        if (!info.conditional) {
            known = mnemonic == info.spelling;
            continue;
        }
        for (std::size_t c = 0; c < CONDITIONS.size() && !known; ++c) {
            // The sizes must add up, or a short suffix would match the end of a longer one:
            // "setne" starts with "set" and ends with "e", but 3 + 1 is not 5, so the search goes
            // on to "ne".
            known = mnemonic.size() == info.spelling.size() + CONDITIONS[c].suffix.size() &&
                    mnemonic.starts_with(info.spelling) &&
                    mnemonic.ends_with(CONDITIONS[c].suffix);
            // Set after the test, while the loop stops as soon as `known` is true, so the matching
            // condition is the one that stays.
            read.condition = static_cast<Condition>(c);
        }
    }
    if (!known) {
        throw std::invalid_argument("unknown instruction: " + std::string(text));
    }
    std::string_view rest = space == std::string_view::npos ? "" : text.substr(space + 1);
    std::size_t count = 0;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(", ");
        // Checked before the store, since an instruction has room for two operands.
        if (count == 2) {
            throw std::invalid_argument("too many operands: " + std::string(text));
        }
        read.operands[count++] = readOperandText(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? "" : rest.substr(comma + 2);
    }
    // Catches what parsing lets through: "addq %rax" leaves the second operand absent, and "movq
    // $1, $2" has an immediate as its destination.
    if (!isWellFormed(read)) {
        throw std::invalid_argument("operands the instruction does not take: " +
                                    std::string(text));
    }
    return read;
}

// A final newline adds no instruction, because the remaining text is then empty and the loop ends.
// A blank line in between is passed on as an empty text and throws, and the lines read before it
// are lost with the exception.
std::vector<MachineInstruction> readInstructionLines(std::string_view text) {
    std::vector<MachineInstruction> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(readInstructionText(text.substr(0, end)));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}
