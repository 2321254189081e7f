// The page's assembly on real compilations: read from the assembly with the
// back end's debug lines, every instruction of a function's code is tied to a
// source line of that function, and the text is that of the same compilation
// without debug lines.
#include "explorer/assemblyLines.h"

#include "driver/compilation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

class AssemblyHooks : public CompilerDriver::StageHooks {
public:
    std::ostream* assemblyOutput() override { return &assembly; }
    std::ostringstream assembly;
};

std::string assemblyOf(const std::string& source, bool optimize, bool debug) {
    AssemblyHooks hooks;
    FILE* input = fmemopen(const_cast<char*>(source.data()), source.size(), "r");
    const int status = CompilerDriver::compileInProcess(
        input, "prog.vn", hooks, {.optimize = optimize, .debugInfo = debug});
    std::fclose(input);
    EXPECT_EQ(status, 0);
    return hooks.assembly.str();
}

const char* const SOURCE = "int twice(int a) {\n"          // 1
                           "    return a * 2;\n"           // 2
                           "}\n"                           // 3
                           "void main() {\n"               // 4
                           "    int i = 0;\n"              // 5
                           "    while (i < 30) {\n"        // 6
                           "        i = twice(i) + 1;\n"   // 7
                           "    }\n"                       // 8
                           "    print(\"i: \", i);\n"      // 9
                           "}\n";                          // 10

TEST(DebugMapping, EveryInstructionOfAFunctionIsTiedToOneOfItsLines) {
    for (bool optimize : {false, true}) {
        const std::string plain = assemblyOf(SOURCE, optimize, false);
        const auto lines = Explorer::assemblyLines(assemblyOf(SOURCE, optimize, true));
        std::string shown;
        std::string function;
        int instructions = 0;
        for (const Explorer::AssemblyLine& line : lines) {
            shown += line.text + "\n";
            if (line.text == "twice:" || line.text == "main:") {
                function = line.text;
            } else if (line.text.rfind("\t.size", 0) == 0) {
                function.clear();
            } else if (!function.empty() && line.text[0] == '\t' && line.text[1] != '.') {
                // An instruction of twice comes from lines 1-3, one of main from 4-10.
                const int first = function == "twice:" ? 1 : 4;
                ++instructions;
                EXPECT_GE(line.sourceLine, first) << function << line.text;
                EXPECT_LE(line.sourceLine, first == 1 ? 3 : 10) << function << line.text;
            }
        }
        EXPECT_EQ(shown, plain);
        EXPECT_GT(instructions, 10) << "optimize " << optimize;
    }
}

} // namespace
