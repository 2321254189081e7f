// Assembly written with debug lines, as the page shows it: the directives
// and sections that only the debugger reads go, and each line keeps the
// source line of the .loc before it.
#include "explorer/assemblyLines.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<std::string, int>> mapped(const std::string& assembly) {
    std::vector<std::pair<std::string, int>> lines;
    for (const Explorer::AssemblyLine& line : Explorer::mapAssemblyLines(assembly)) {
        lines.emplace_back(line.text, line.sourceLine);
    }
    return lines;
}

TEST(AssemblyLines, EachLineTakesTheLastLocBeforeIt) {
    EXPECT_EQ(mapped("\t.file 1 \"prog.vn\"\n"
                     "\t.text\n"
                     "main:\n"
                     "\t.loc 1 5\n"
                     "\tpushq %rbp\n"
                     "\t.loc 1 12 3\n"
                     "\tmovq $0, %rax\n"
                     "\tcall f\n"
                     "\t.loc 1 7\n"
                     "\tret\n"),
              (std::vector<std::pair<std::string, int>>{{"\t.text", 0},
                                                        {"main:", 0},
                                                        {"\tpushq %rbp", 5},
                                                        {"\tmovq $0, %rax", 12},
                                                        {"\tcall f", 12},
                                                        {"\tret", 7}}));
}

TEST(AssemblyLines, DebugSectionsGoAndTheCodeAfterThemStays) {
    const auto lines = mapped("\t.text\n"
                              "\tret\n"
                              "\t.section .debug_info,\"\",@progbits\n"
                              ".Ldebug_info0:\n"
                              "\t.long 0x42\n"
                              "\t.section .debug_line,\"\",@progbits\n"
                              "\t.byte 1\n"
                              "\t.section .rodata\n"
                              ".LC0:\n"
                              "\t.data\n"
                              "\t.quad 1\n");
    std::vector<std::string> texts;
    for (const auto& [text, line] : lines) {
        texts.push_back(text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"\t.text", "\tret", "\t.section .rodata", ".LC0:",
                                               "\t.data", "\t.quad 1"}));
}

TEST(AssemblyLines, AssemblyWithoutDebugLinesIsShownAsItIs) {
    const std::string plain = "\t.text\nf:\n\tret\n\n\t.section .note.GNU-stack,\"\",@progbits\n";
    std::string shown;
    for (const auto& [text, line] : mapped(plain)) {
        EXPECT_EQ(line, 0);
        shown += text + "\n";
    }
    EXPECT_EQ(shown, plain);
}

} // namespace
