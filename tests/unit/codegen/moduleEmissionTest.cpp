/*
 * Checks the module around the instructions: header, function frames, block order, read-only data,
 * the closing stack note, and what remains in the stream when something fails. Most tests compare
 * the full text or its end, so blank lines and the order of directives count. Generation writes to
 * the stream as it goes, and therefore a failure leaves a partial module behind whose extent shows
 * how far the work had come. The last test replaces the stream's buffer to see that a failed write
 * is reported through the stream's state.
 */
#include "codegenFixture.h"

#include <gmock/gmock.h>

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

using ModuleEmission = CodegenTest;

TEST_F(ModuleEmission, WritesHeaderPrologueBlocksAndEpilogue) {
    addSimpleFunction({"_t0 = 1"});
    // One 8-byte slot still reserves 16 bytes. After pushq the stack pointer is a multiple of 16,
    // and the frame must keep it so for the functions called from here.
    EXPECT_EQ(generate(),
              "\t.text\n"
              "\n"
              "\t.type f, @function\n"
              "f:\n"
              "\tpushq %rbp\n"
              "\tmovq %rsp, %rbp\n"
              "\tsubq $16, %rsp\n"
              ".Lf_B1:\n"
              "\tmovq $1, %rax\n"
              "\tmovq %rax, -8(%rbp)\n"
              ".Lf_return:\n"
              "\tleave\n"
              "\tret\n"
              "\t.size f, .-f\n"
              "\t.section .note.GNU-stack,\"\",@progbits\n");
}

TEST_F(ModuleEmission, FunctionWithoutNamesHasNoFrame) {
    // With no names to store, the subtraction is left out and the first block follows the frame
    // pointer setup directly.
    addSimpleFunction({"return"});
    const std::string assembly = generate();
    EXPECT_THAT(assembly, HasSubstr("\tmovq %rsp, %rbp\n.Lf_B1:\n"));
    EXPECT_THAT(assembly, Not(HasSubstr("subq")));
}

// Only main is global: a local helper named like a C library function
// cannot replace the library's.
TEST_F(ModuleEmission, OnlyMainIsGlobalFunctionsInProgramOrderWithBlocksInListOrder) {
    declareFunction("helper", "int");
    declareFunction("main", "void");
    addFunction("helper", {{1, {"return 1"}}});
    // The blocks are listed as 1, 3, 2 and must be written in that order; sorting them by number
    // would change the layout.
    addFunction("main", {{1, {"goto B3"}}, {3, {"goto B2"}}, {2, {"return"}}});
    const std::string assembly = generate();
    EXPECT_THAT(assembly, Not(HasSubstr(".globl helper")));
    // The blank line stands directly before .type here, while main has its .globl line in between,
    // so the two patterns also show which function is global.
    const std::size_t helper = assembly.find("\n\n\t.type helper, @function\nhelper:\n");
    const std::size_t main = assembly.find("\n\t.globl main\n\t.type main, @function\nmain:\n");
    ASSERT_NE(helper, std::string::npos);
    ASSERT_NE(main, std::string::npos);
    EXPECT_LT(helper, main);
    EXPECT_THAT(assembly, HasSubstr(".Lmain_B1:\n\tjmp .Lmain_B3\n"
                                    ".Lmain_B3:\n\tjmp .Lmain_B2\n"
                                    ".Lmain_B2:\n\txorl %eax, %eax\n\tjmp .Lmain_return\n"
                                    ".Lmain_return:\n\tleave\n\tret\n\t.size main, .-main\n"));
}

TEST_F(ModuleEmission, NoLiteralsMeansNoReadOnlySection) {
    addSimpleFunction({"_t0 = 1 + 2"});
    const std::string assembly = generate();
    EXPECT_THAT(assembly, Not(HasSubstr(".rodata")));
    EXPECT_THAT(assembly, EndsWith("\t.size f, .-f\n\t.section .note.GNU-stack,\"\",@progbits\n"));
}

TEST_F(ModuleEmission, ReadOnlyDataComesAfterTheFunctionsAndBeforeTheNote) {
    addSimpleFunction({"arg \"hi\"", "call print, 1"});
    EXPECT_THAT(generate(), EndsWith("\t.size f, .-f\n"
                                     "\n\t.section .rodata\n"
                                     ".LC0:\n\t.string \"hi\"\n"
                                     "\t.section .note.GNU-stack,\"\",@progbits\n"));
}

TEST_F(ModuleEmission, TwoRunsOnOneGeneratorWriteTheSameText) {
    addSimpleFunction({"_t0 = \"a\" + \"b\"", "_t1 = 1.5 + 2.5"});
    // Both runs share one generator, so the literal pools and their numbering must start afresh
    // each time. If they carried over, literals from the first run could change the second text.
    std::ostringstream first, second;
    CodeGenerator generator(symbols);
    generator.generate(program, first);
    generator.generate(program, second);
    EXPECT_EQ(first.str(), second.str());
    EXPECT_THAT(second.str(), HasSubstr(".LC1:\n\t.string \"b\"\n.LCD0:\n\t.quad 0x3ff8000000000000 # 1.5\n"));
}

TEST_F(ModuleEmission, AFailureInAnInstructionStopsTheModule) {
    declareFunction("g", "void");
    // No array x is declared, so the second instruction fails after the first one has been
    // written.
    addSimpleFunction({"_t0 = 1", "_t1 = x[1]"});
    addFunction("g", {{1, {"return"}}});
    std::ostringstream output;
    CodeGenerator generator(symbols);
    EXPECT_THROW(generator.generate(program, output), std::runtime_error);
    // The store of _t0 is the last line in the stream: finished lines are kept, and no epilogue or
    // closing note follows the failure.
    EXPECT_THAT(output.str(), EndsWith("\tmovq %rax, -8(%rbp)\n"));
    EXPECT_THAT(output.str(), Not(HasSubstr("globl g")));
}

TEST_F(ModuleEmission, APlanningFailureStopsBeforeTheHeader) {
    declareFunction("f", "void");
    // An array of length 0 cannot be given a place in the frame. The failure comes before the
    // .type line of f, so only the module's first line is written.
    declareArray("f", "a", "int", 0);
    addFunction("f", {{1, {"a[0] = 1"}}});
    std::ostringstream output;
    CodeGenerator generator(symbols);
    EXPECT_THROW(generator.generate(program, output), std::runtime_error);
    EXPECT_EQ(output.str(), "\t.text\n");
}

TEST_F(ModuleEmission, EmptyProgramIsTextAndNoteOnly) {
    EXPECT_EQ(generate(), "\t.text\n\t.section .note.GNU-stack,\"\",@progbits\n");
}

TEST_F(ModuleEmission, AMegabyteStringLiteralIsWrittenWhole) {
    // One mebibyte, 1,048,576 characters. The same literal is used in two instructions and still
    // appears as the single entry .LC0, so " - " becomes .LC1.
    const std::string body(1 << 20, 'x');
    addSimpleFunction({"arg \"" + body + "\"", "call print, 1", "_t0 = \"" + body + "\" + \" - \""});
    const std::string assembly = generate();
    EXPECT_THAT(assembly, HasSubstr(".LC0:\n\t.string \"" + body + "\"\n.LC1:\n\t.string \" - \"\n"));
    EXPECT_THAT(assembly, StartsWith("\t.text\n"));
}

} // namespace

namespace {

// Accepts nothing, as a full disk would.
class RefusingBuffer : public std::streambuf {
protected:
    // Reports that none of the characters were taken; an output stream sets its bad state when
    // fewer are accepted than it offered.
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
    // Characters put singly arrive here, and the end-of-file value means failure, so this way of
    // writing is refused as well.
    int_type overflow(int_type) override { return traits_type::eof(); }
};

// The driver checks the stream after generation: a refused write must show
// there even though lines go to the buffer in large pieces.
TEST_F(ModuleEmission, ARefusedWriteFailsTheStream) {
    addSimpleFunction({"_t0 = 1"});
    // The stream only points to the buffer, so the buffer is declared first and outlives it.
    RefusingBuffer buffer;
    std::ostream output(&buffer);
    CodeGenerator generator(symbols);
    // The refused write does not make generation throw. It returns normally, and the caller learns
    // of the failure only from the stream's state.
    generator.generate(program, output);
    EXPECT_TRUE(output.bad());
}

} // namespace
