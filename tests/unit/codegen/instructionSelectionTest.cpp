/*
 * Feeds short intermediate-code instructions to the code generator and compares the assembly
 * written for them, mostly line by line. A test declares names and their types in the symbol
 * table, adds blocks of instructions, generates the module, and cuts out the function's body to
 * compare it with the expected lines. Declared types decide whether a value goes through %rax or
 * %xmm0, so the declarations must come before the generation. Expected stack offsets follow the
 * byte order of the names: temporaries, whose names begin with an underscore, lie before
 * lower-case variables, whatever the order of declaration. The failure tests check the exact
 * message and, in one case, the text already written.
 */
#include "codegenFixture.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using InstructionSelection = CodegenTest;

// One row of an operator table: the operator as the instruction spells it, and the assembly lines
// expected after both operands are loaded.
struct OperatorCase {
    std::string op;
    std::vector<std::string> lines;
};

// Slots: _t0 -8, a -16, b -24.
TEST(IntegerPath, WritesEachOperatorsLines) {
    // In AT&T order the destination is last, so "subq %rcx, %rax" is a - b and "cmpq %rcx, %rax"
    // followed by setl means a < b. Division by -1 is done with negq, because idivq faults when
    // the smallest 64-bit integer is divided by -1; cqto extends the sign of %rax into %rdx for
    // the other divisors. The logical operators first reduce each side to 0 or 1: with 2 && 1, a
    // bare andq would give 0, while 1 and 1 gives 1.
    const std::vector<OperatorCase> cases = {
        {"+", {"addq %rcx, %rax"}},
        {"-", {"subq %rcx, %rax"}},
        {"*", {"imulq %rcx, %rax"}},
        {"/", {"cmpq $-1, %rcx", "jne 1f", "negq %rax", "jmp 2f", "1:", "cqto", ".Ltrap0:", "idivq %rcx",
               "2:"}},
        {"&&", {"testq %rax, %rax", "setne %al", "movzbq %al, %rax", "testq %rcx, %rcx",
                "setne %cl", "movzbq %cl, %rcx", "andq %rcx, %rax"}},
        {"||", {"testq %rax, %rax", "setne %al", "movzbq %al, %rax", "testq %rcx, %rcx",
                "setne %cl", "movzbq %cl, %rcx", "orq %rcx, %rax"}},
        {"==", {"cmpq %rcx, %rax", "sete %al", "movzbq %al, %rax"}},
        {"!=", {"cmpq %rcx, %rax", "setne %al", "movzbq %al, %rax"}},
        {"<", {"cmpq %rcx, %rax", "setl %al", "movzbq %al, %rax"}},
        {">", {"cmpq %rcx, %rax", "setg %al", "movzbq %al, %rax"}},
        {"<=", {"cmpq %rcx, %rax", "setle %al", "movzbq %al, %rax"}},
        {">=", {"cmpq %rcx, %rax", "setge %al", "movzbq %al, %rax"}},
    };
    for (const OperatorCase& c : cases) {
        SCOPED_TRACE(c.op);
        // A new builder for each row restarts the label counters, which is why the division row
        // can expect .Ltrap0.
        ProgramBuilder builder;
        builder.addSimpleFunction({"_t0 = a " + c.op + " b"});
        // The left operand goes to %rax and the right one to %rcx for each operator. The row adds
        // only the middle part, and the result is stored from %rax to _t0 at -8.
        std::vector<std::string> expected = {"movq -16(%rbp), %rax", "movq -24(%rbp), %rcx"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.push_back("movq %rax, -8(%rbp)");
        EXPECT_EQ(ProgramBuilder::bodyOf(builder.generate()), ProgramBuilder::lines(expected));
    }
}

// Slots: _t0 -8, x -16, y -24; x and y are doubles.
TEST(DoublePath, WritesEachOperatorsLines) {
    // These rows include the final store, unlike the integer ones, because it depends on the
    // operator: arithmetic leaves a double in %xmm0, a comparison leaves 0 or 1 in %rax. ucomisd
    // sets the carry and zero flags as an unsigned comparison does, so the conditions are b, a, be
    // and ae instead of l, g, le and ge.
    const std::vector<OperatorCase> cases = {
        {"+", {"addsd %xmm1, %xmm0", "movsd %xmm0, -8(%rbp)"}},
        {"-", {"subsd %xmm1, %xmm0", "movsd %xmm0, -8(%rbp)"}},
        {"*", {"mulsd %xmm1, %xmm0", "movsd %xmm0, -8(%rbp)"}},
        {"/", {"divsd %xmm1, %xmm0", "movsd %xmm0, -8(%rbp)"}},
        {"==", {"ucomisd %xmm1, %xmm0", "sete %al", "movzbq %al, %rax", "movq %rax, -8(%rbp)"}},
        {"!=", {"ucomisd %xmm1, %xmm0", "setne %al", "movzbq %al, %rax", "movq %rax, -8(%rbp)"}},
        {"<", {"ucomisd %xmm1, %xmm0", "setb %al", "movzbq %al, %rax", "movq %rax, -8(%rbp)"}},
        {">", {"ucomisd %xmm1, %xmm0", "seta %al", "movzbq %al, %rax", "movq %rax, -8(%rbp)"}},
        {"<=", {"ucomisd %xmm1, %xmm0", "setbe %al", "movzbq %al, %rax", "movq %rax, -8(%rbp)"}},
        {">=", {"ucomisd %xmm1, %xmm0", "setae %al", "movzbq %al, %rax", "movq %rax, -8(%rbp)"}},
    };
    for (const OperatorCase& c : cases) {
        SCOPED_TRACE(c.op);
        ProgramBuilder builder;
        // The function and its variables are declared first, since the double type of x and y is
        // what selects the %xmm registers for the same instruction texts.
        builder.declareFunction("f", "void");
        builder.declareVariable("f", "x", "double");
        builder.declareVariable("f", "y", "double");
        builder.addFunction("f", {{1, {"_t0 = x " + c.op + " y"}}});
        std::vector<std::string> expected = {"movsd -16(%rbp), %xmm0", "movsd -24(%rbp), %xmm1"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(ProgramBuilder::bodyOf(builder.generate()), ProgramBuilder::lines(expected));
    }
}

TEST_F(InstructionSelection, LogicalOperatorsOnDoublesFail) {
    declareFunction("f", "void");
    declareVariable("f", "x", "double");
    addFunction("f", {{1, {"_t0 = x && 1.5"}}});
    std::ostringstream output;
    CodeGenerator generator(symbols);
    // EXPECT_THROW checks only the type of the exception. The inner try compares the message and
    // then throws again, so that the outer check still sees the exception.
    EXPECT_THROW(
        {
            try {
                generator.generate(program, output);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "unsupported double operator: &&");
                throw;
            }
        },
        std::runtime_error);
    // The operands are loaded and compared before the operator is refused, so the lines up to
    // ucomisd have already reached the stream when the exception leaves generate.
    EXPECT_THAT(output.str(), testing::EndsWith("\tucomisd %xmm1, %xmm0\n"));
}

TEST_F(InstructionSelection, EitherDoubleSideTakesTheDoublePath) {
    declareFunction("f", "void");
    declareVariable("f", "x", "double");
    // One double operand is enough. The integer 2 is then read from the double pool, and it still
    // goes to %xmm0 as the left side, so the order of the operands is kept.
    addFunction("f", {{1, {"_t0 = 2 * x"}}});
    EXPECT_EQ(bodyOf(generate()), lines({"movsd .LCD0(%rip), %xmm0", "movsd -16(%rbp), %xmm1",
                                         "mulsd %xmm1, %xmm0", "movsd %xmm0, -8(%rbp)"}));
}

TEST_F(InstructionSelection, PlusWithAStringSideConcatenates) {
    declareFunction("f", "void");
    declareVariable("f", "s", "string");
    // Three temporaries take -8, -16 and -24, which puts s at -32. The left text is passed in
    // %rdi, the right one in %rsi, and the address of the result comes back in %rax. No type is
    // declared for _t0, so the second line concatenates only because the first one recorded its
    // result as a string.
    addFunction("f", {{1, {"_t0 = s + \" - \"", "_t1 = _t0 + s", "_t2 = s == s"}}});
    EXPECT_EQ(bodyOf(generate()),
              lines({"movq -32(%rbp), %rdi", "leaq .LC0(%rip), %rsi", "call vorn_concat@PLT",
                     "movq %rax, -8(%rbp)",
                     // _t0 was recorded as a string.
                     "movq -8(%rbp), %rdi", "movq -32(%rbp), %rsi", "call vorn_concat@PLT",
                     "movq %rax, -16(%rbp)",
                     // Strings compare by address.
                     "movq -32(%rbp), %rax", "movq -32(%rbp), %rcx", "cmpq %rcx, %rax",
                     "sete %al", "movzbq %al, %rax", "movq %rax, -24(%rbp)"}));
}

// Each operand's type, as the lowering gives it, picks the path of the
// instructions that read it: a double's, a string's concatenation, and a
// boolean's integer path.
TEST_F(InstructionSelection, OperandTypesSteerTheInstructionsThatReadThem) {
    declareFunction("f", "void");
    declareVariable("f", "d", "double");
    declareVariable("f", "s", "string");
    // The types of the temporaries are given here by name instead of being left to what the
    // generator records. Six temporaries fill -8 to -48, so d lies at -56.
    typeName("f", "_t0", "double");
    typeName("f", "_t1", "double");
    typeName("f", "_t2", "boolean");
    typeName("f", "_t3", "string");
    typeName("f", "_t4", "string");
    typeName("f", "_t5", "string");
    addFunction("f", {{1, {"_t0 = d", "_t1 = _t0 + 1", "_t2 = _t1 < d", "_t3 = _t2 + \"x\"",
                           "_t4 = inttostring _t2", "_t5 = _t4 + _t4"}}});
    const std::string body = bodyOf(generate());
    // A plain copy follows the type too: d moves to _t0 through %xmm0, not through %rax.
    EXPECT_THAT(body, HasSubstr(lines({"movsd -56(%rbp), %xmm0", "movsd %xmm0, -8(%rbp)"})));
    EXPECT_THAT(body, HasSubstr(lines({"movsd -8(%rbp), %xmm0", "movsd .LCD0(%rip), %xmm1",
                                       "addsd %xmm1, %xmm0", "movsd %xmm0, -16(%rbp)"})));
    // The comparison reads doubles, but its result is a boolean: it is stored from %rax and later
    // loaded with movq, as an integer would be.
    EXPECT_THAT(body, HasSubstr(lines({"setb %al", "movzbq %al, %rax", "movq %rax, -24(%rbp)",
                                       "movq -24(%rbp), %rdi", "leaq .LC0(%rip), %rsi",
                                       "call vorn_concat@PLT"})));
    // _t4 holds the result of inttostring at -40, so adding it to itself is a concatenation with
    // the same address in both arguments.
    EXPECT_THAT(body, HasSubstr(lines({"movq -40(%rbp), %rdi", "movq -40(%rbp), %rsi",
                                       "call vorn_concat@PLT", "movq %rax, -48(%rbp)"})));
}

TEST_F(InstructionSelection, UnaryOperations) {
    declareFunction("f", "void");
    declareVariable("f", "d", "double");
    declareVariable("f", "n", "int");
    // The operator may stand apart from its operand or directly before it, as "- d" and "-n" show.
    // A double is negated by subtracting it from a zeroed %xmm1, an integer with negq. For an
    // integer, "!" gives 1 only when the value is 0, so 5 becomes 0, and "+" is a plain copy.
    addFunction("f", {{1, {"_t0 = - d", "_t1 = ! d", "_t2 = -n", "_t3 = !n", "_t4 = + n"}}});
    EXPECT_EQ(bodyOf(generate()),
              lines({"movsd -48(%rbp), %xmm0", "xorpd %xmm1, %xmm1", "subsd %xmm0, %xmm1",
                     "movapd %xmm1, %xmm0", "movsd %xmm0, -8(%rbp)",
                     "movsd -48(%rbp), %xmm0", "movsd %xmm0, -16(%rbp)",
                     "movq -56(%rbp), %rax", "negq %rax", "movq %rax, -24(%rbp)",
                     "movq -56(%rbp), %rax", "testq %rax, %rax", "sete %al", "movzbq %al, %rax",
                     "movq %rax, -32(%rbp)",
                     "movq -56(%rbp), %rax", "movq %rax, -40(%rbp)"}));
}

TEST_F(InstructionSelection, ConversionsCallTheRuntimeOrCopyAll64Bits) {
    // A character travels as its code ('A' is 65) and true as 1. inttochar does not narrow: 300 is
    // stored as 300, and chartoint copies it on unchanged. doubletostring takes its argument in
    // %xmm0, where the calling convention puts a first floating-point argument; the integer
    // conversions use %rdi.
    addSimpleFunction({"_t0 = inttostring 5", "_t1 = chartostring 'A'", "_t2 = booltostring true",
                       "_t3 = inttochar 300", "_t4 = chartoint _t3", "_t5 = inttodouble _t4",
                       "_t6 = doubletostring _t5"});
    EXPECT_EQ(bodyOf(generate()),
              lines({"movq $5, %rdi", "call vorn_inttostring@PLT", "movq %rax, -8(%rbp)",
                     "movq $65, %rdi", "call vorn_chartostring@PLT", "movq %rax, -16(%rbp)",
                     "movq $1, %rdi", "call vorn_booltostring@PLT", "movq %rax, -24(%rbp)",
                     "movq $300, %rdi", "movq %rdi, -32(%rbp)",
                     "movq -32(%rbp), %rdi", "movq %rdi, -40(%rbp)",
                     "movq -40(%rbp), %rax", "cvtsi2sdq %rax, %xmm0", "movsd %xmm0, -48(%rbp)",
                     "movsd -48(%rbp), %xmm0", "call vorn_doubletostring@PLT",
                     "movq %rax, -56(%rbp)"}));
}

TEST_F(InstructionSelection, JumpsAndReturns) {
    declareFunction("f", "double");
    declareFunction("main", "void");
    declareVariable("f", "d", "double");
    // The condition true is loaded as 1 and tested like any other value, and jne leaves for B3
    // when it is not zero.
    addFunction("f", {{1, {"if true goto B3", "goto B2"}}, {2, {"return d"}}, {3, {"return 1"}}});
    addFunction("main", {{1, {"return"}}});
    const std::string assembly = generate();
    // The body starts after the label of the first block, so only B2 and B3 show theirs. The jump
    // to B2 is written although B2 comes next.
    EXPECT_EQ(bodyOf(assembly), lines({"movq $1, %rax", "testq %rax, %rax", "jne .Lf_B3",
                                       "jmp .Lf_B2"}) +
                                    ".Lf_B2:\n" + lines({"movsd -8(%rbp), %xmm0", "jmp .Lf_return"}) +
                                    // f cannot fall off its end: no zero result.
                                    ".Lf_B3:\n" + lines({"movq $1, %rax", "jmp .Lf_return"}));
    // A plain return in main clears %eax, because that register becomes the exit status of the
    // process.
    EXPECT_THAT(assembly, HasSubstr(".Lmain_B1:\n\txorl %eax, %eax\n\tjmp .Lmain_return\n"));
}

TEST_F(InstructionSelection, PlainReturnOutsideMainOnlyJumps) {
    addSimpleFunction({"return"});
    EXPECT_EQ(bodyOf(generate()), lines({"jmp .Lf_return"}));
}

TEST_F(InstructionSelection, ElementStoresAndCopies) {
    declareFunction("f", "void");
    declareArray("f", "a", "double", 2);
    declareArray("f", "n", "int", 2);
    declareVariable("f", "d", "double");
    // Slots: a -16, d -24, n -40.
    addFunction("f", {{1, {"a[0] = 1.5", "n[1] = 7", "d = a[1]", "n[0] = n[1]"}}});
    EXPECT_EQ(bodyOf(generate()),
              lines({"movsd .LCD0(%rip), %xmm0", "movq $0, %r11", "leaq -16(%rbp), %r10",
                     "movsd %xmm0, (%r10,%r11,8)",
                     "movq $7, %rax", "movq $1, %r11", "leaq -40(%rbp), %r10",
                     "movq %rax, (%r10,%r11,8)",
                     "movq $1, %r11", "leaq -16(%rbp), %r10", "movsd (%r10,%r11,8), %xmm0",
                     "movsd %xmm0, -24(%rbp)",
                     "movq $1, %r11", "leaq -40(%rbp), %r10", "movq (%r10,%r11,8), %rax",
                     "movq $0, %r11", "leaq -40(%rbp), %r10", "movq %rax, (%r10,%r11,8)"}));
}

TEST_F(InstructionSelection, FailuresNameTheInstructionOrOperator) {
    // The blank text is trimmed, so its message ends right after the colon. The block number
    // 99999999999 is larger than a 32-bit int can hold, and the instruction is refused with its
    // whole text instead of being cut to another number.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"nop", "unsupported IR instruction: nop"},
        {"   ", "unsupported IR instruction: "},
        {"param void v", "unsupported IR instruction: param void v"},
        {"x = y[1]", "unknown array: y"},
        {"goto B99999999999", "unsupported IR instruction: goto B99999999999"},
    };
    // A text that is no instruction is refused as it is read.
    const auto failureOf = [](const std::string& instruction) {
        // A failure can come at two moments: adding the instruction may throw, or the generation
        // may fail later, as it does for the unknown array. Both end up as the same kind of string
        // here.
        try {
            ProgramBuilder builder;
            builder.addSimpleFunction({instruction});
            return builder.generationError();
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
    };
    for (const auto& [instruction, message] : cases) {
        EXPECT_EQ(failureOf(instruction), message) << instruction;
    }
}

TEST_F(InstructionSelection, AnElementStoreSourceIsOneOperand) {
    declareFunction("f", "void");
    declareArray("f", "a", "int", 2);
    // The text right of an element store is looked up whole as one value, so the plus sign is part
    // of the unknown name. The instruction is accepted when it is added and fails only during
    // generation.
    addFunction("f", {{1, {"a[1] = b + c"}}});
    EXPECT_EQ(generationError(), "unknown IR value: b + c");
}

} // namespace
