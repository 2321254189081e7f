/*
 * Exercises machine instructions as values, apart from the generator that selects them. Small
 * functions build operands and instructions, the writer turns them into assembly text for a given
 * function, and a shape check tells whether an opcode takes the operands it was given. The reading
 * functions go the other way, from text to instructions, and the round trip over the operator
 * table ties both directions together. Operands carry no finished text for slots and local labels:
 * the function's name and slot offsets are supplied only when the code is written.
 */
#include "codegen/assemblyWriter.h"
#include "codegen/machineCode.h"
#include "shared/operators/operators.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A function f whose slots 0, 1 and 2 lie at -8, -16 and -48 (an array).
constexpr int SLOT_OFFSETS[] = {-8, -16, -48};
// A frame operand names a slot by its index, and the offset is looked up here on writing, so
// frameSlot(1) becomes -16(%rbp). Slot 2 reaches from -48 up to slot 1, room for four 8-byte
// elements.
const EmittedFunction FUNCTION_F{"f", SLOT_OFFSETS};

// Writes the code as part of the given function and returns the text. The writer needs its stream
// before the first instruction, and the flush must come before the result is read, as lines may
// still be waiting in the writer.
std::string text(const std::vector<MachineInstruction>& code,
                 const EmittedFunction& function = FUNCTION_F) {
    std::ostringstream output;
    AssemblyWriter writer;
    writer.start(output);
    writer.emit(code, function);
    writer.flush();
    return output.str();
}

// An instruction and its complete text, with the leading tab and the line end.
struct TextCase {
    MachineInstruction instruction;
    std::string expected;
};

TEST(MachineCodeText, EachOperandKindAndDirectiveIsWrittenAsTheAssemblerReadsIt) {
    // An added offset counts from the slot's own: frameSlot(2, 16) is -48 + 16 = -32. A zero
    // displacement and a scale of 1 are left out, and an immediate with a spelling is written as
    // spelled. The width picks the register's name, so Rdi is %edi as Long. The index exit names
    // its register for Rbx but not for R11. Directives write their numbers without the dollar
    // sign, and labels start at the line's beginning without a tab.
    const TextCase cases[] = {
        {instruction(Opcode::Movq, immediate(-3), reg(Register::Rax)), "\tmovq $-3, %rax\n"},
        {instruction(Opcode::Movq, immediate(5, "+5"), reg(Register::R11)), "\tmovq $+5, %r11\n"},
        {instruction(Opcode::Movq, reg(Register::Rax), frameSlot(1)), "\tmovq %rax, -16(%rbp)\n"},
        {instruction(Opcode::Movq, frameSlot(2, 16), reg(Register::Rcx)),
         "\tmovq -32(%rbp), %rcx\n"},
        {instruction(Opcode::Movsd, frameSlot(2, 0, Register::Rbx), reg(Register::Xmm3)),
         "\tmovsd -48(%rbp,%rbx,8), %xmm3\n"},
        {instruction(Opcode::Movq, memory(Register::R10, 0, Register::R11, 8),
                     reg(Register::Rdi)),
         "\tmovq (%r10,%r11,8), %rdi\n"},
        {instruction(Opcode::Movups, reg(Register::Xmm15), memory(Register::R10, 16)),
         "\tmovups %xmm15, 16(%r10)\n"},
        {instruction(Opcode::Leaq, poolEntry(LabelKind::StringPool, 12), reg(Register::Rsi)),
         "\tleaq .LC12(%rip), %rsi\n"},
        {instruction(Opcode::Movsd, poolEntry(LabelKind::DoublePool, 0), reg(Register::Xmm0)),
         "\tmovsd .LCD0(%rip), %xmm0\n"},
        {instruction(Opcode::Xorl, reg(Register::Rdi, Width::Long), reg(Register::Rdi, Width::Long)),
         "\txorl %edi, %edi\n"},
        {instruction(Opcode::Movzbq, reg(Register::Rcx, Width::Byte), reg(Register::Rcx)),
         "\tmovzbq %cl, %rcx\n"},
        {conditional(Opcode::Setcc, Condition::BelowOrEqual, reg(Register::Rax, Width::Byte)),
         "\tsetbe %al\n"},
        {conditional(Opcode::Jcc, Condition::NotZero, label(LabelKind::ClearLoop, 0)),
         "\tjnz .Lf_clear\n"},
        {conditional(Opcode::Jcc, Condition::Less, label(LabelKind::BlockBody, 4)),
         "\tjl .Lf_B4_body\n"},
        {conditional(Opcode::Jcc, Condition::AboveOrEqual,
                     indexExit(64, Register::R11, 7)),
         "\tjae .Lf_index_error_64_at7\n"},
        {conditional(Opcode::Jcc, Condition::AboveOrEqual, indexExit(3, Register::Rbx, 12)),
         "\tjae .Lf_index_error_3_rbx_at12\n"},
        {instruction(Opcode::Jmp, label(LabelKind::Local, 2)), "\tjmp 2f\n"},
        {instruction(Opcode::Jmp, label(LabelKind::Return)), "\tjmp .Lf_return\n"},
        {instruction(Opcode::Call, symbol("g", false)), "\tcall g\n"},
        {instruction(Opcode::Call, symbol("vorn_concat", true)), "\tcall vorn_concat@PLT\n"},
        {instruction(Opcode::Call, runtimeFunction("index_error")),
         "\tcall vorn_index_error@PLT\n"},
        {instruction(Opcode::Leaq, memory(Register::Rbx, 0, Register::Rsi), reg(Register::Rax)),
         "\tleaq (%rbx,%rsi), %rax\n"},
        {instruction(Opcode::Cqto), "\tcqto\n"},
        {instruction(Opcode::Label, label(LabelKind::Block, 10)), ".Lf_B10:\n"},
        {instruction(Opcode::Label, label(LabelKind::Local, 1)), "1:\n"},
        {instruction(Opcode::Label, label(LabelKind::TrapSite, 3)), ".Ltrap3:\n"},
        {instruction(Opcode::Label, label(LabelKind::Function)), "f:\n"},
        {instruction(Opcode::Label, label(LabelKind::FunctionEnd)), ".Lf_end:\n"},
        {instruction(Opcode::Loc, immediate(42)), "\t.loc 1 42\n"},
        {instruction(Opcode::P2Align, immediate(4)), "\t.p2align 4\n"},
        {instruction(Opcode::Globl, label(LabelKind::Function)), "\t.globl f\n"},
        {instruction(Opcode::TypeFunction, label(LabelKind::Function)), "\t.type f, @function\n"},
        {instruction(Opcode::Size, label(LabelKind::Function)), "\t.size f, .-f\n"},
        {instruction(Opcode::CfiOffset, reg(Register::Rbp), immediate(-16)),
         "\t.cfi_offset %rbp, -16\n"},
        {instruction(Opcode::CfiDefCfa, reg(Register::Rsp), immediate(8)),
         "\t.cfi_def_cfa %rsp, 8\n"},
        {instruction(Opcode::CfiRememberState), "\t.cfi_remember_state\n"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(text({c.instruction}), c.expected);
        // The shape check must accept each of these forms, directives and labels included;
        // otherwise it would refuse code that the writer can spell.
        EXPECT_TRUE(isWellFormed(c.instruction)) << c.expected;
    }
}

TEST(MachineCodeText, LongFunctionNamesAndSymbolsOutgrowTheBuffer) {
    // The name is used twice, inside a block label and as a call target, since both ways of
    // writing a long text must pass it through whole. It has to stay alive until the text is
    // written, because the call operand only views it.
    const std::string name(100000, 'g');
    const EmittedFunction function{name, SLOT_OFFSETS};
    const std::vector<MachineInstruction> code = {
        instruction(Opcode::Label, label(LabelKind::Block, 1)),
        instruction(Opcode::Call, symbol(name, false)),
    };
    EXPECT_EQ(text(code, function), ".L" + name + "_B1:\n\tcall " + name + "\n");
}

TEST(MachineCodeShape, OperandsAnOpcodeDoesNotTakeAreRefused) {
    // In order: movq has no form with two memory operands, an immediate cannot be a destination,
    // two-operand imulq needs a register as destination, leaq needs an address as source, jmp
    // takes a label here, ret takes nothing, and negq lacks its operand.
    const MachineInstruction refused[] = {
        instruction(Opcode::Movq, frameSlot(0), frameSlot(1)),
        instruction(Opcode::Movq, reg(Register::Rax), immediate(1)),
        instruction(Opcode::Imulq, reg(Register::Rcx), frameSlot(0)),
        instruction(Opcode::Leaq, reg(Register::Rax), reg(Register::Rcx)),
        instruction(Opcode::Jmp, reg(Register::Rax)),
        instruction(Opcode::Ret, reg(Register::Rax)),
        instruction(Opcode::Negq),
    };
    for (const MachineInstruction& instruction : refused) {
        // GoogleTest evaluates the message only when the check fails, so a refused instruction is
        // normally not written at all.
        EXPECT_FALSE(isWellFormed(instruction)) << text({instruction});
    }
}

// An operand views its text where the caller keeps it: two copies of one
// name are the same operand, a spelling is part of the immediate.
TEST(MachineCodeShape, OperandsWithTextsAreEqualWhenTheTextsSayTheSame) {
    // Two separate string objects with the same letter: they are equal only if the characters are
    // compared, not the addresses.
    const std::string name = "g";
    const std::string copy = "g";
    const std::string spelling = "+5";
    EXPECT_EQ(symbol(name, false), symbol(copy, false));
    EXPECT_NE(symbol(name, false), symbol("h", false));
    // The flag that asks for a call through the PLT is part of the operand, because it changes the
    // written text from g to g@PLT.
    EXPECT_NE(symbol(name, false), symbol(copy, true));
    EXPECT_EQ(immediate(5, spelling), immediate(5, "+5"));
    // The value 5 is the same, but one is written $+5 and the other $5, so treating them as equal
    // could change the output.
    EXPECT_NE(immediate(5, spelling), immediate(5));
}

TEST(MachineCodeConditions, EachConditionHasAnOppositeThatUndoesIt) {
    // The ten conditions stand in five pairs of opposites, signed and unsigned orderings kept
    // apart: the opposite of Less is GreaterOrEqual, not AboveOrEqual.
    const Condition conditions[] = {Condition::Equal,        Condition::NotEqual,
                                    Condition::Less,         Condition::GreaterOrEqual,
                                    Condition::Greater,      Condition::LessOrEqual,
                                    Condition::Below,        Condition::AboveOrEqual,
                                    Condition::Above,        Condition::BelowOrEqual};
    for (Condition condition : conditions) {
        // Without this line, a function that returned its argument unchanged would pass the check
        // below.
        EXPECT_NE(oppositeCondition(condition), condition);
        EXPECT_EQ(oppositeCondition(oppositeCondition(condition)), condition);
    }
    // NotZero tests the same flag as NotEqual and differs only in spelling, jnz against jne. Equal
    // has a single opposite, so the round trip cannot hold for both, and NotZero is checked in one
    // direction only.
    EXPECT_EQ(oppositeCondition(Condition::NotZero), Condition::Equal);
}

// The operator table spells the code of each row as text; read into
// machine code and written again, every row must come back as it was.
TEST(MachineCodeReading, EveryOperatorRowReadsAndWritesBackAsItsText) {
    for (const auto rows : {Operators::binaryOperators(), Operators::unaryOperators()}) {
        for (const Operators::Operator& row : rows) {
            for (const std::string_view lines : {row.integerLines, row.doubleLines}) {
                std::string expected;
                // Builds the expected text by putting a tab before and a line end after each line
                // of the row. The last line may lack its line end: find then returns npos, substr
                // takes the remainder, and the loop stops on an empty rest. A row without code for
                // one path expects empty text.
                for (std::string_view rest = lines; !rest.empty();) {
                    const std::size_t end = rest.find('\n');
                    expected += "\t" + std::string(rest.substr(0, end)) + "\n";
                    rest = end == std::string_view::npos ? "" : rest.substr(end + 1);
                }
                EXPECT_EQ(text(readInstructionLines(lines)), expected) << row.spelling;
            }
        }
    }
}

TEST(MachineCodeReading, ReadsWhatEachOperandIs) {
    // Operands keep the order of the text, source first, so the immediate is operand 0 and the
    // register operand 1.
    const MachineInstruction read = readInstructionText("cmpq $-7, %rax");
    EXPECT_EQ(read.opcode, Opcode::Cmpq);
    EXPECT_EQ(read.operands[0], immediate(-7));
    EXPECT_EQ(read.operands[1], reg(Register::Rax));
    // The mnemonic is split into the general opcode Setcc and the condition le, and %cl is read as
    // Rcx at byte width, not as a register of its own.
    const MachineInstruction set = readInstructionText("setle %cl");
    EXPECT_EQ(set.opcode, Opcode::Setcc);
    EXPECT_EQ(set.condition, Condition::LessOrEqual);
    EXPECT_EQ(set.operands[0], reg(Register::Rcx, Width::Byte));
}

TEST(MachineCodeReading, RefusesTextItCannotRead) {
    // In order: an unknown mnemonic, a missing operand, an immediate as destination, an unknown
    // register, characters left over after a number, and one operand too many. The third can be
    // read piece by piece and fails only on the shape of the whole.
    for (const char* bad : {"frob %rax", "movq %rax", "movq %rax, $1", "addq %rcx, %rzz",
                            "movq $1x, %rax", "addq %rax, %rcx, %rdx"}) {
        EXPECT_THROW(readInstructionText(bad), std::invalid_argument) << bad;
    }
}

} // namespace
