/*
 * Checks the assembly generated for parameters, call arguments, call results, literals and array
 * accesses. The tests build small functions from IR text, generate them, and compare the body, a
 * fragment or a failure message with what is expected. The expected offsets follow the frame
 * layout: eight-byte slots below %rbp in name order, with one slot per array element, so a renamed
 * variable can move the others. Tests with several programs or a failing one use a ProgramBuilder
 * for each, while the others work on the fixture's own program.
 */
#include "codegenFixture.h"

#include <gmock/gmock.h>

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

using CallsAndValues = CodegenTest;

// Gives a list of equal instructions, used to reach an argument limit exactly or to pass it by
// one.
std::vector<std::string> repeated(const std::string& text, int count) {
    return std::vector<std::string>(count, text);
}

TEST_F(CallsAndValues, ParametersArriveInIndependentlyCountedRegisters) {
    // b takes %xmm0 and uses up no integer register, so c, though third, arrives in %rsi and not
    // in %rdx.
    addSimpleFunction({"param int a", "param double b", "param string c", "return"});
    EXPECT_EQ(bodyOf(generate()), lines({"movq %rdi, -8(%rbp)", "movsd %xmm0, -16(%rbp)",
                                         "movq %rsi, -24(%rbp)", "jmp .Lf_return"}));
}

TEST_F(CallsAndValues, SixIntegerAndEightDoubleParametersFit) {
    std::vector<std::string> instructions;
    for (const char* name : {"a", "b", "c", "d", "e", "f1"}) {
        instructions.push_back(std::string("param int ") + name);
    }
    for (const char* name : {"p", "q", "r", "s", "t", "u", "v", "w"}) {
        instructions.push_back(std::string("param double ") + name);
    }
    addSimpleFunction(instructions);
    const std::string body = bodyOf(generate());
    // The names are in alphabetical order, so f1 has slot 6 at -48 and w has slot 14 at -112. %r9
    // and %xmm7 are the last registers of their classes for parameters.
    EXPECT_THAT(body, HasSubstr("\tmovq %r9, -48(%rbp)\n"));
    EXPECT_THAT(body, HasSubstr("\tmovsd %xmm7, -112(%rbp)\n"));
}

TEST_F(CallsAndValues, ParameterLimits) {
    // Both lists go one past a limit. The first has six ints and a character, which shows that a
    // character takes an integer register too.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"param int a", "param int b", "param int c", "param int d", "param int e",
          "param int g", "param character h"},
         "more than six integer or pointer parameters are not implemented"},
        {{"param double a", "param double b", "param double c", "param double d",
          "param double e", "param double g", "param double h", "param double i",
          "param double j"},
         "more than eight double parameters are not implemented"},
    };
    for (const auto& [instructions, message] : cases) {
        ProgramBuilder builder;
        builder.addSimpleFunction(instructions);
        EXPECT_EQ(builder.generationError(), message);
    }
}

TEST_F(CallsAndValues, ArgumentsAreLoadedInOrderIntoTheirRegisterClasses) {
    // The callee g has a slot in the frame as well, which is why i starts at -24. The extra blanks
    // in the second arg must not become part of the operand, and the second call, with no
    // arguments, must add nothing but the call itself.
    declareFunction("f", "void");
    declareVariable("f", "i", "int");
    declareVariable("f", "d", "double");
    declareVariable("f", "s", "string");
    // Slots: d -8, g -16, i -24, s -32.
    addFunction("f", {{1, {"arg i", "arg   d", "arg s", "call g, 3", "call g, 0"}}});
    EXPECT_EQ(bodyOf(generate()), lines({"movq -24(%rbp), %rdi", "movsd -8(%rbp), %xmm0",
                                         "movq -32(%rbp), %rsi", "call g@PLT", "call g@PLT"}));
}

TEST_F(CallsAndValues, ArgumentLimitsFailWhenTheirArgumentIsReached) {
    ProgramBuilder integers;
    std::vector<std::string> instructions = repeated("arg 1", 7);
    instructions.push_back("call g, 7");
    integers.addSimpleFunction(instructions);
    // The generator is run directly here because the text written before the exception is needed
    // below.
    std::ostringstream output;
    CodeGenerator generator(integers.symbols);
    try {
        generator.generate(integers.program, output);
        FAIL() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "more than six integer or pointer call arguments are not implemented");
    }
    // The sixth argument has been loaded into %r9 and nothing follows it, so the failure comes at
    // the seventh argument and not before the first.
    EXPECT_THAT(output.str(), EndsWith("\tmovq $1, %r9\n"));

    ProgramBuilder doubles;
    instructions = repeated("arg 1.5", 9);
    instructions.push_back("call g, 9");
    doubles.addSimpleFunction(instructions);
    EXPECT_EQ(doubles.generationError(), "more than eight double call arguments are not implemented");

    // Six integers and eight doubles fill both register classes at once, and these 14 arguments
    // must still be accepted. The eighth double is loaded from .LCD0 like the first, so equal
    // constants share a label.
    ProgramBuilder both;
    instructions = repeated("arg 1", 6);
    for (const std::string& argument : repeated("arg 1.5", 8)) {
        instructions.push_back(argument);
    }
    instructions.push_back("call g, 14");
    both.addSimpleFunction(instructions);
    EXPECT_THAT(both.generate(), HasSubstr("\tmovsd .LCD0(%rip), %xmm7\n\tcall g@PLT\n"));
}

TEST_F(CallsAndValues, PrintAndExitMapToTheRuntimeAndTheCLibrary) {
    // The call of exit without an argument must clear %edi, which would otherwise not hold a set
    // status after the print. With an argument, the status is loaded like that of an ordinary
    // call.
    addSimpleFunction({"arg \"hi\"", "call print, 1", "call exit, 0", "_t0 = 3", "arg _t0",
                       "call exit, 1"});
    EXPECT_EQ(bodyOf(generate()),
              lines({"leaq .LC0(%rip), %rdi", "call vorn_print@PLT", "xorl %edi, %edi",
                     "call exit@PLT", "movq $3, %rax", "movq %rax, -8(%rbp)",
                     "movq -8(%rbp), %rdi", "call exit@PLT"}));
}

// A result is stored by its type, which the lowering gives it from the
// callee's; a result without a type takes the integer path.
TEST_F(CallsAndValues, ResultsAreStoredByTheirType) {
    declareFunction("f", "void");
    declareFunction("half", "double");
    declareFunction("name", "string");
    typeName("f", "_t0", "double");
    typeName("f", "_t1", "string");
    typeName("f", "_t2", "string");
    typeName("f", "_t4", "double");
    // Slots: _t0 -8, _t1 -16, _t2 -24, _t3 -32, _t4 -40, half, name, unknown.
    addFunction("f", {{1, {"_t0 = call half, 0", "_t1 = call name, 0", "_t2 = _t1 + _t1",
                           "_t3 = call unknown, 0", "_t4 = _t0 + _t3"}}});
    // The double result is taken from %xmm0, the string and the untyped one from %rax. Adding two
    // strings becomes a call of vorn_concat, whose result comes back in %rax as well.
    EXPECT_EQ(bodyOf(generate()),
              lines({"call half@PLT", "movsd %xmm0, -8(%rbp)",
                     "call name@PLT", "movq %rax, -16(%rbp)",
                     "movq -16(%rbp), %rdi", "movq -16(%rbp), %rsi", "call vorn_concat@PLT",
                     "movq %rax, -24(%rbp)",
                     "call unknown@PLT", "movq %rax, -32(%rbp)",
                     "movsd -8(%rbp), %xmm0", "movsd -32(%rbp), %xmm1", "addsd %xmm1, %xmm0",
                     "movsd %xmm0, -40(%rbp)"}));
}

// A repeated callee, one whose name is as long as another's and one first
// called after many others: each result is stored by its own type.
TEST_F(CallsAndValues, RepeatedCallsStoreEachResultByItsType) {
    declareFunction("f", "void");
    declareFunction("half", "double");
    declareFunction("name", "string");
    declareFunction("late", "double");
    // A call to generate, with doubleResult telling whether its result is expected in %xmm0 or in
    // %rax.
    struct Call {
        std::string callee;
        bool doubleResult;
    };
    std::vector<Call> calls = {{"half", true}, {"name", false}, {"half", true}, {"name", false}};
    for (int i = 0; i < 10; ++i) {
        declareFunction("g" + std::to_string(i), "int");
        calls.push_back({"g" + std::to_string(i), false});
    }
    calls.insert(calls.end(), {{"late", true}, {"late", true}, {"name", false}, {"half", true}});
    // The frame is in name order: the thirteen callees' names, then the
    // results r00, r01, ... in the order of the calls.
    const int callees = 13;
    std::vector<std::string> instructions;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // The zero keeps name order equal to call order: without it r10 would sort before r2, and
        // the offsets computed below would be wrong.
        const std::string result = (i < 10 ? "r0" : "r") + std::to_string(i);
        instructions.push_back(result + " = call " + calls[i].callee + ", 0");
        typeName("f", result, calls[i].doubleResult ? "double" : "int");
        expected.push_back("call " + calls[i].callee + "@PLT");
        // The callees' names sort before r, so the results start at slot 14: r00 is at -8 * 14 =
        // -112, and the last of the 18, r17, at -8 * 31 = -248.
        expected.push_back((calls[i].doubleResult ? "movsd %xmm0, " : "movq %rax, ") +
                           std::to_string(-8 * (callees + static_cast<int>(i) + 1)) + "(%rbp)");
    }
    addFunction("f", {{1, instructions}});
    EXPECT_EQ(bodyOf(generate()), lines(expected));
}

// An operand as it stands in the IR, with the one line that should load it into %rdi.
struct LoadCase {
    std::string operand;
    std::string line;
};

TEST(LoadValue, LiteralsLoadAsImmediatesOrAddresses) {
    // Characters load as their codes. The raw strings hand the backslash on to the generator,
    // which has to decode the escape itself, whereas the last case holds the byte itself: it must
    // load as 255, and would become -1 if the byte were sign-extended.
    const std::vector<LoadCase> cases = {
        {"true", "movq $1, %rdi"},
        {"false", "xorq %rdi, %rdi"},
        {"42", "movq $42, %rdi"},
        {"-7", "movq $-7, %rdi"},
        {"\"s\"", "leaq .LC0(%rip), %rdi"},
        {"'A'", "movq $65, %rdi"},
        {"'\"'", "movq $34, %rdi"},
        {R"('\n')", "movq $10, %rdi"},
        {R"('\t')", "movq $9, %rdi"},
        {R"('\r')", "movq $13, %rdi"},
        {R"('\\')", "movq $92, %rdi"},
        {R"('\'')", "movq $39, %rdi"},
        {"'\xff'", "movq $255, %rdi"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.operand);
        ProgramBuilder builder;
        // As the first argument of a call the operand has %rdi as its target, so the body is one
        // load and the call.
        builder.addSimpleFunction({"arg " + c.operand, "call g, 1"});
        EXPECT_EQ(ProgramBuilder::bodyOf(builder.generate()),
                  ProgramBuilder::lines({c.line, "call g@PLT"}));
    }
}

TEST(ValueMovement, FailuresNameTheValue) {
    // Integer and double values are looked up on separate paths with messages of their own, so B1
    // appears once for each. The value is quoted as written, including both strings of the
    // malformed pair, and an undeclared array fails alike when read and when written.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"_t0 = inttostring 1.5", "unknown IR value: 1.5"},
        {"_t0 = doubletostring true", "unknown double IR value: true"},
        {"_t0 = doubletostring \"s\"", "unknown double IR value: \"s\""},
        {"_t0 = \"a\" \"b\"", "unknown IR value: \"a\" \"b\""},
        {"param double B1", "no stack slot for double IR value: B1"},
        {"param int B1", "no stack slot for IR value: B1"},
        {"_t0 = x[1]", "unknown array: x"},
        {"x[1] = 1", "unknown array: x"},
    };
    for (const auto& [instruction, message] : cases) {
        ProgramBuilder builder;
        builder.addSimpleFunction({instruction});
        EXPECT_EQ(builder.generationError(), message) << instruction;
    }
}

// A literal index known to be in range keeps the plain three-line access.
TEST_F(CallsAndValues, InRangeLiteralIndexesAreNotChecked) {
    declareFunction("f", "void");
    // With three elements, 2 and 0 are the last and first valid indexes. _t0 takes -8 and the
    // array the next three slots, with element 0 at the lowest address: a[0] is at -32 and a[2] at
    // -16.
    declareArray("f", "a", "int", 3);
    addFunction("f", {{1, {"_t0 = a[2]", "_t0 = a[0]"}}});
    const std::string assembly = generate();
    EXPECT_EQ(bodyOf(assembly),
              lines({"movq $2, %r11", "leaq -32(%rbp), %r10", "movq (%r10,%r11,8), %rax",
                     "movq %rax, -8(%rbp)", "movq $0, %r11", "leaq -32(%rbp), %r10",
                     "movq (%r10,%r11,8), %rax", "movq %rax, -8(%rbp)"}));
    // This searches the whole assembly, because the error exits stand after the epilogue, outside
    // the body compared above.
    EXPECT_THAT(assembly, Not(HasSubstr("index_error")));
}

// Other indexes are compared, unsigned, with the length; the failing branch
// leaves through one exit per length and source line, after the epilogue,
// which passes the line too.
TEST_F(CallsAndValues, OtherIndexesAreCheckedAgainstTheLength) {
    declareFunction("f", "void");
    // The literal in a[3] is one past the end, so it is compared at run time like a variable and
    // is not rejected during generation.
    declareArray("f", "a", "int", 3);
    declareArray("f", "b", "double", 5);
    declareVariable("f", "i", "int");
    // Slots: _t0 -8, a -32, b -72, i -80.
    addFunction("f", {{1, {"_t0 = a[i]", "a[i] = 4", "_t0 = a[3]", "b[i] = 1.5"}}});
    const std::string assembly = generate();
    // Because jae is unsigned, one comparison also catches negative indexes: -1 becomes the
    // largest 64-bit value. The index has to stay in %r11 up to the jump, since the exit passes it
    // on from there.
    EXPECT_EQ(bodyOf(assembly),
              lines({"movq -80(%rbp), %r11", "cmpq $3, %r11", "jae .Lf_index_error_3_at1",
                     "leaq -32(%rbp), %r10", "movq (%r10,%r11,8), %rax", "movq %rax, -8(%rbp)",
                     "movq $4, %rax", "movq -80(%rbp), %r11", "cmpq $3, %r11",
                     "jae .Lf_index_error_3_at1", "leaq -32(%rbp), %r10", "movq %rax, (%r10,%r11,8)",
                     "movq $3, %r11", "cmpq $3, %r11", "jae .Lf_index_error_3_at1",
                     "leaq -32(%rbp), %r10", "movq (%r10,%r11,8), %rax", "movq %rax, -8(%rbp)",
                     "movsd .LCD0(%rip), %xmm0", "movq -80(%rbp), %r11", "cmpq $5, %r11",
                     "jae .Lf_index_error_5_at1", "leaq -72(%rbp), %r10",
                     "movsd %xmm0, (%r10,%r11,8)"}));
    // The three checks of a share one exit, and b has its own because its length differs. Index,
    // length and line go into %rdi, %rsi and %rdx. No jump separates the exits, so they depend on
    // vorn_index_error not returning.
    EXPECT_THAT(assembly, HasSubstr(".Lf_return:\n\tleave\n\tret\n"
                                    ".Lf_index_error_3_at1:\n"
                                    "\tmovq %r11, %rdi\n\tmovq $3, %rsi\n\tmovq $1, %rdx\n"
                                    "\tcall vorn_index_error@PLT\n"
                                    ".Lf_index_error_5_at1:\n"
                                    "\tmovq %r11, %rdi\n\tmovq $5, %rsi\n\tmovq $1, %rdx\n"
                                    "\tcall vorn_index_error@PLT\n"
                                    "\t.size f, .-f\n"));
}

// An exit is found again by its length, register and line whichever check
// came last: a check after one for another line goes back to the first
// line's exit, and each function has exits of its own.
TEST_F(CallsAndValues, ChecksOfOneLineShareItsExitAfterOtherLines) {
    // Both functions get the same array, index and lines, so their exits can differ in nothing but
    // the function's name.
    for (const std::string function : {"f", "g"}) {
        declareFunction(function, "void");
        declareArray(function, "a", "int", 3);
        declareVariable(function, "i", "int");
        IRBasicBlock& block = program.addFunction(function).addBlock(1);
        // The last argument is the source line; the order 2, 3, 2 makes the third check return to
        // an exit that is no longer the latest.
        block.addInstruction("_t0 = a[i]", false, 2);
        block.addInstruction("_t0 = a[i]", false, 3);
        block.addInstruction("a[i] = 1", false, 2);
    }
    const std::string assembly = generate();
    // Picks out the text of each jae instruction up to the end of its line, so that the order of
    // the targets can be compared without the code around them.
    const auto jumps = [](const std::string& text) {
        std::vector<std::string> found;
        for (std::size_t at = text.find("jae "); at != std::string::npos;
             at = text.find("jae ", at + 1)) {
            found.push_back(text.substr(at, text.find('\n', at) - at));
        }
        return found;
    };
    EXPECT_EQ(jumps(bodyOf(assembly)),
              (std::vector<std::string>{"jae .Lf_index_error_3_at2", "jae .Lf_index_error_3_at3",
                                        "jae .Lf_index_error_3_at2"}));
    EXPECT_THAT(assembly, HasSubstr("\tret\n.Lf_index_error_3_at2:\n"
                                    "\tmovq %r11, %rdi\n\tmovq $3, %rsi\n\tmovq $2, %rdx\n"
                                    "\tcall vorn_index_error@PLT\n"
                                    ".Lf_index_error_3_at3:\n"
                                    "\tmovq %r11, %rdi\n\tmovq $3, %rsi\n\tmovq $3, %rdx\n"
                                    "\tcall vorn_index_error@PLT\n"
                                    "\t.size f, .-f\n"));
    // Starts at g's label to leave out the jumps of f; the line breaks in the search text make it
    // match a whole line.
    const std::string g = assembly.substr(assembly.find("\ng:\n"));
    EXPECT_EQ(jumps(g), (std::vector<std::string>{"jae .Lg_index_error_3_at2",
                                                  "jae .Lg_index_error_3_at3",
                                                  "jae .Lg_index_error_3_at2"}));
}

} // namespace
