// Every IR instruction carries the source line it was lowered from, beside
// its text, and the optimizer keeps it on the instructions it leaves.
#include "driver/compilation.h"

#include "shared/vornir-cfg/ir-program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

// Records "<line>: <text>" for each instruction the lowering hands on.
class LineHooks : public CompilerDriver::StageHooks {
public:
    // Blocks are walked in the order the function holds them, so the listing shows the order of
    // the lowered code. A function's name gets a heading without a line number.
    bool lowered(const IRProgram& program) override {
        for (const IRFunction& function : program.getFunctions()) {
            listing += function.getName() + ":\n";
            for (const IRBasicBlock& block : function.getBlocks()) {
                for (const IRInstruction& instruction : block.getInstructions()) {
                    listing += std::to_string(instruction.line) + ": " +
                               function.instructionText(instruction) + "\n";
                }
            }
        }
        // The listing is complete at this point and nothing later is wanted, so there is no
        // assembly stream to offer either.
        return false;
    }
    std::ostream* assemblyOutput() override { return nullptr; }

    std::string listing;
};

std::string linesOf(const std::string& source, bool optimize) {
    LineHooks hooks;
    // The stream reads straight from the string's buffer, so source has to stay alive until
    // fclose. Mode "r" never writes to it, which is why casting away const does no harm.
    FILE* input = fmemopen(const_cast<char*>(source.data()), source.size(), "r");
    CompilerDriver::compileInProcess(input, "prog.vn", hooks, {.optimize = optimize});
    std::fclose(input);
    return hooks.listing;
}

// Parameters, and the assignment in the loop, are split over two lines so that an instruction
// given its statement's or function's line by mistake shows up in the listing.
const char* const SOURCE = "int add(int a,\n"            // 1
                           "        int b) {\n"          // 2
                           "    return a + b;\n"         // 3
                           "}\n"                         // 4
                           "void main() {\n"             // 5
                           "    int i = 0;\n"            // 6
                           "    while (i < 3) {\n"       // 7
                           "        i = i +\n"           // 8
                           "            add(i, 1);\n"    // 9
                           "    }\n"                     // 10
                           "    print(i);\n"             // 11
                           "}\n";                        // 12

TEST(SourceLines, EachInstructionHasTheLineItCameFrom) {
    EXPECT_EQ(linesOf(SOURCE, false), "add:\n"
                                      "1: param int a\n"
                                      "2: param int b\n"
                                      "3: _t0 = a + b\n"
                                      "3: return _t0\n"
                                      "main:\n"
                                      "6: i = 0\n"
                                      "7: _t0 = i >= 3\n"
                                      "7: if _t0 goto B4\n"
                                      "9: arg i\n"
                                      "9: arg 1\n"
                                      "9: _t1 = call add, 2\n"
                                      "8: _t2 = i + _t1\n"
                                      "8: i = _t2\n"
                                      // The jump back is the loop's, not its body's.
                                      "7: goto B2\n"
                                      "11: _t3 = inttostring i\n"
                                      "11: arg _t3\n"
                                      "11: call print, 1\n"
                                      "5: return\n");
}

TEST(SourceLines, TheOptimizerKeepsThem) {
    const std::string optimized = linesOf(SOURCE, true);
    EXPECT_NE(optimized.find("9: _t1 = call add, 2\n"), std::string::npos) << optimized;
    EXPECT_NE(optimized.find("7: goto B2\n"), std::string::npos) << optimized;
    EXPECT_EQ(optimized.find("0: "), std::string::npos) << optimized;
}

} // namespace
