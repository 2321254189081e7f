// Compilations in one process: whatever one leaves behind, a source compiled
// after it gives what it gives when compiled first.
#include "driver/compilation.h"

#include "shared/ast/node.h"
#include "shared/vornir-cfg/ir-program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

// Every text a compilation produces: its dumps, its assembly, its
// diagnostics and its status.
struct Outcome {
    int status = 0;
    std::string parsed;
    std::string analysed;
    std::string lowered;
    std::string assembly;
    std::string diagnostics;

    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    return out << "status " << outcome.status << "\n" << outcome.diagnostics << outcome.parsed
               << outcome.analysed << outcome.lowered << outcome.assembly;
}

class RecordingHooks : public CompilerDriver::StageHooks {
public:
    explicit RecordingHooks(Outcome& outcome) : outcome_(outcome) {}

    bool parsed(const Node& program) override {
        outcome_.parsed = program.toJSON(0);
        return true;
    }
    bool analysed(const Node& program) override {
        outcome_.analysed = program.toJSON(0);
        return true;
    }
    bool lowered(const IRProgram& program) override {
        outcome_.lowered = program.toString();
        return true;
    }
    std::ostream* assemblyOutput() override { return &assembly_; }
    bool assemblyGenerated() override {
        outcome_.assembly = assembly_.str();
        return true;
    }

private:
    Outcome& outcome_;
    std::ostringstream assembly_;
};

Outcome compile(const std::string& source, CompilerDriver::CompilationOptions options = {}) {
    Outcome outcome;
    RecordingHooks hooks(outcome);
    FILE* input = fmemopen(const_cast<char*>(source.data()), source.size(), "r");
    testing::internal::CaptureStderr();
    outcome.status = CompilerDriver::compileInProcess(input, "prog.vn", hooks, options);
    outcome.diagnostics = testing::internal::GetCapturedStderr();
    std::fclose(input);
    return outcome;
}

// Its first line is blank, so the tree's root list takes its line from what
// the parser's location holds when the parse starts.
const char* const SOURCE = "\n"
                           "int twice(int n) {\n"
                           "    int doubled = n * 2;\n"
                           "    return doubled;\n"
                           "}\n"
                           "void main() {\n"
                           "    int values[3] = {1, 2, 3};\n"
                           "    print(twice(values[2]), \" \", 1.5);\n"
                           "}\n";

struct Predecessor {
    const char* leaves;
    const char* source;
};

TEST(Compilation, LeavesNothingForTheNextOne) {
    const Outcome first = compile(SOURCE);
    ASSERT_EQ(first.status, 0) << first;
    const Predecessor predecessors[] = {
        {"the same functions in the symbol table", SOURCE},
        {"its unread input in the scanner, its location on a later line, an error",
         "void main() {\n\n\n    int x = ;\n    print(x);\n}\n"},
        {"the declarations of an unfinished function queued",
         "void other() {\n    int doubled = 1;\n    int n = 2;\n"},
        {"a semantic error", "void main() {\n    int a = true;\n}\n"},
        {"a lexer error", "void main() { $ }\n"},
        {"a parse left halfway through a block comment", "void main() { #{ print(1);"},
    };
    for (const Predecessor& predecessor : predecessors) {
        compile(predecessor.source);
        EXPECT_EQ(compile(SOURCE), first) << "after a compilation that leaves "
                                          << predecessor.leaves;
    }
}

// With -O the lowered hook, which the IR dump hangs on, sees the optimized
// IR, and the assembly is written from it.
TEST(Compilation, OptimizingHandsOnTheOptimizedIr) {
    const Outcome plain = compile(SOURCE);
    const Outcome optimized = compile(SOURCE, {.optimize = true});
    ASSERT_EQ(optimized.status, 0) << optimized;
    EXPECT_NE(plain.lowered.find("    doubled = _t0\n"), std::string::npos) << plain;
    EXPECT_EQ(optimized.lowered.find("doubled"), std::string::npos) << optimized;
    EXPECT_NE(optimized.lowered.find("    _t0 = n * 2\n    return _t0\n"), std::string::npos)
        << optimized;
    EXPECT_NE(optimized.assembly, plain.assembly);
    EXPECT_EQ(optimized.parsed, plain.parsed);
}

} // namespace
