// The warnings of analysed programs: the flow cases each analysis must get
// right on both sides (a warning where it holds, none where it does not),
// and what a warning carries for an editor.
#include "sourceAnalysis.h"

#include "semantic_analyzer/warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "line: message" of each warning of a program the analyser accepts.
std::vector<std::string> warningsOf(const std::string& source) {
    const sourceAnalysis::Analysis analysis = sourceAnalysis::analyzeSource(source);
    // This check does not stop the function, so a program with errors fails the test but still has
    // its warnings collected; the source is printed to show which program it was.
    EXPECT_EQ(analysis.errors, std::vector<std::string>{}) << source;
    std::vector<std::string> found;
    // A failed parse leaves no tree, and collectWarnings takes a reference, so a null must not get
    // past here.
    if (!analysis.tree) {
        return found;
    }
    for (const Diagnostic& warning : collectWarnings(*analysis.tree)) {
        found.push_back(std::to_string(warning.range.line) + ": " + warning.message);
    }
    return found;
}

struct WarningCase {
    std::string name;
    std::string body; // of int f(int k), which reads k first, with main calling it
    std::vector<std::string> warnings;
};

void expectWarnings(const std::vector<WarningCase>& cases) {
    for (const WarningCase& c : cases) {
        const std::string source =
            "int f(int k) { print(k);\n" + c.body + "\n}\nvoid main() { print(f(1)); }\n";
        // The whole list is compared, so an extra warning or a different order fails the case as
        // well as a missing one.
        EXPECT_EQ(warningsOf(source), c.warnings) << c.name;
    }
}

const char* const MAY_BE_UNASSIGNED = "Variable 'r' may be read before it is assigned.";

// A variable declared in a branch or loop can still be named after it, so its declaration may not
// have run when it is read. A warning is due if at least one path reaches the read without passing
// the declaration or another assignment.
TEST(Warnings, ReadsBeforeAssignment) {
    const std::string r = MAY_BE_UNASSIGNED;
    expectWarnings({
        {"declared in a branch", "if (k > 0) { int r = k; }\nreturn r;", {"3: " + r}},
        {"once, at the first such read", "if (k > 0) { int r = k; }\nprint(r);\nreturn r;",
         {"3: " + r}},
        {"both branches assign", "if (k > 0) { int r = 1; } else { r = 2; }\nreturn r;", {}},
        {"the other branch leaves", "if (k > 0) { int r = 1; } else { return 0; }\nreturn r;",
         {}},
        {"an else-if without else",
         "if (k > 0) { int r = 1; } elseif (k < 0) { r = 2; }\nreturn r;", {"3: " + r}},
        {"nested branches that all assign",
         "if (k > 0) { if (k > 1) { int r = 1; } else { r = 2; } } else { r = 3; }\nreturn r;", {}},
        {"nested branches, one that does not",
         "if (k > 0) { if (k > 1) { int r = 1; } } else { r = 3; }\nreturn r;", {"3: " + r}},
        {"assigned after the branch", "if (k > 0) { int r = 1; }\nr = 2;\nreturn r;", {}},
        {"an always-true condition", "if (true) { int r = 1; }\nreturn r;", {}},
        {"a loop body may not run", "while (k > 0) { int r = k; k--; }\nreturn r;",
         {"3: " + r}},
        {"a read inside the loop after the declaration",
         "while (k > 0) { int r = k; k -= r; }\nreturn 0;", {}},
        {"an endless loop left after the declaration",
         "while (true) { int r = k; if (k > 3) { break; } k++; }\nreturn r;", {}},
        {"an endless loop left before it",
         "while (true) { if (k > 3) { break; } int r = k; k++; }\nreturn r;", {"3: " + r}},
        {"breaks that all follow the declaration",
         "for (;;) { int r = 1; if (k > 3) { break; } k++; if (k > 5) { break; } }\nreturn r;",
         {}},
        {"a break of an inner loop",
         "while (true) { while (k > 0) { break; } int r = 1; break; }\nreturn r;", {}},
        {"the update after the body",
         "if (k > 9) { int r = 0; }\nfor (int i = 0; i < k; i = i + r) { r = 1; }\nreturn 0;",
         {}},
        {"the update after a continue",
         "if (k > 9) { int r = 0; }\n"
         "for (int i = 0; i < k; i = i + r) { if (k > 2) { continue; } r = 1; }\nreturn 0;",
         {"3: " + r}},
        {"read only where control never goes", "if (k > 0) { int r = 1; }\nreturn 0;\nprint(r);",
         {"4: This statement can never run."}},
    });
}

TEST(Warnings, CompletionOfStatements) {
    const std::string never = "This statement can never run.";
    const std::string end = "Function 'f' can reach its end without returning a value.";
    expectWarnings({
        {"an endless loop without a break", "while (1) { k++; }", {}},
        {"an endless loop with one", "while (true) { break; }", {"1: " + end}},
        {"a break that never runs", "while (true) { return 1; break; }",
         {"2: " + never}},
        {"a break of the inner loop only", "while (true) { for (;;) { break; } }", {}},
        {"every branch leaves", "if (k > 0) { return 1; } else { exit(1); }\nk++;",
         {"3: " + never}},
        {"a branch after an always-true one", "if (true) { return 1; } else { k++; }", {}},
        {"a condition that may be false", "if (k > 0) { return 1; }", {"1: " + end}},
        {"the first in each block only",
         "{ return 1; k++; k++; }\nk++;", {"2: " + never, "3: " + never}},
    });
}

TEST(Warnings, CarryTheirRangeInLineOrder) {
    const sourceAnalysis::Analysis analysis = sourceAnalysis::analyzeSource(
        "int g(int p,\n      int q) {\n  int unused = 1;\n  return q;\n  q = 2;\n}\n"
        "void main() { print(g(1, 2)); }\n");
    // Has to stop the test on failure, because the tree is dereferenced below.
    ASSERT_NE(analysis.tree, nullptr);
    std::vector<std::string> found;
    for (const Diagnostic& warning : collectWarnings(*analysis.tree)) {
        EXPECT_EQ(warning.severity, Diagnostic::Severity::Warning);
        found.push_back(sourceAnalysis::reportText(warning));
    }
    // A parameter on a later line than its function's is reported at the
    // function's line, its columns unknown there.
    EXPECT_EQ(found, (std::vector<std::string>{
                         "Warning 1:11-12: Parameter 'p' is never used.",
                         "Warning 3:7-13: Variable 'unused' is never used.",
                         "Warning 5:3-4: This statement can never run.",
                     }));
}

} // namespace
