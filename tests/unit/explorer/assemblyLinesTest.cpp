// The page's assembly: the debug assembly without everything only the
// debugger reads, each line tied to the source line of the .loc before it.
#include "explorer/assemblyLines.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Mapped = std::vector<std::pair<std::string, int>>;

// Turns the explorer's lines into plain pairs, so that a whole listing can be compared at once; 0
// stands for a line tied to no source line.
Mapped mapped(const std::string& debug) {
    Mapped lines;
    for (const Explorer::AssemblyLine& line : Explorer::assemblyLines(debug)) {
        lines.emplace_back(line.text, line.sourceLine);
    }
    return lines;
}

// The same code as DEBUG below with everything for the debugger taken out: its lines are the very
// texts the first test expects from DEBUG.
const std::string PLAIN = "\t.text\n"
                          "\n"
                          "\t.type f, @function\n"
                          "f:\n"
                          "\tpushq %rbp\n"
                          ".Lf_B1:\n"
                          "\tmovq $0, %rax\n"
                          "\tcall g\n"
                          "\tret\n"
                          "\t.size f, .-f\n"
                          "\t.section .rodata\n"
                          ".LC0:\n"
                          "\t.string \"x\"\n"
                          ".Lf_B9:\n";

// Each oddity has its purpose. One .loc carries a column after the line, and the last goes back
// from 12 to 7. The ret inside .debug_info looks like code but must vanish with its section, while
// .rodata after the debug sections must come back. Nothing refers to .Lf_B9, yet it has to stay,
// since only labels the debug sections name are dropped.
const std::string DEBUG = "\t.text\n"
                          "\t.file 1 \"prog.vn\"\n"
                          ".Ltext0:\n"
                          "\n"
                          "\t.type f, @function\n"
                          "f:\n"
                          "\t.cfi_startproc\n"
                          "\t.loc 1 5\n"
                          "\tpushq %rbp\n"
                          "\t.cfi_def_cfa_offset 16\n"
                          ".Lf_B1:\n"
                          "\t.loc 1 12 3\n"
                          "\tmovq $0, %rax\n"
                          "\tcall g\n"
                          "\t.loc 1 7\n"
                          "\tret\n"
                          "\t.cfi_endproc\n"
                          ".Lf_end:\n"
                          "\t.size f, .-f\n"
                          ".Letext0:\n"
                          "\t.section .debug_info,\"\",@progbits\n"
                          "\t.quad .Ltext0\n"
                          "\t.quad .Letext0 - .Ltext0\n"
                          "\t.quad .Lf_end - f\n"
                          "\tret\n"
                          "\t.section .debug_line,\"\",@progbits\n"
                          "\t.section .rodata\n"
                          ".LC0:\n"
                          "\t.string \"x\"\n"
                          ".Lf_B9:\n";

// The labels only the DWARF sections name go (.Ltext0, .Letext0, .Lf_end),
// the function's own label and the code's local labels stay.
TEST(AssemblyLines, EachLineTakesTheSourceLineOfTheLocBeforeIt) {
    // A .loc counts from where it stands: .Lf_B1 comes before the .loc for 12 and so keeps 5, and
    // call g shares 12 with the instruction above it. The tie ends with the function, so .size and
    // the data after it are back at 0 instead of 7.
    EXPECT_EQ(mapped(DEBUG), (Mapped{{"\t.text", 0},
                                     {"", 0},
                                     {"\t.type f, @function", 0},
                                     {"f:", 0},
                                     {"\tpushq %rbp", 5},
                                     {".Lf_B1:", 5},
                                     {"\tmovq $0, %rax", 12},
                                     {"\tcall g", 12},
                                     {"\tret", 7},
                                     {"\t.size f, .-f", 0},
                                     {"\t.section .rodata", 0},
                                     {".LC0:", 0},
                                     {"\t.string \"x\"", 0},
                                     {".Lf_B9:", 0}}));
}

// Putting a newline back after each line must give the input exactly, so the blank second line
// survives and the final newline adds no empty line at the end.
TEST(AssemblyLines, WithoutDebugLinesTheTextIsShownUntied) {
    std::string shown;
    for (const auto& [text, line] : mapped(PLAIN)) {
        EXPECT_EQ(line, 0);
        shown += text + "\n";
    }
    EXPECT_EQ(shown, PLAIN);
}

} // namespace
