// The symbols the parser files: which scope gets what, in which order, with
// which messages, and how array sizes given by a name are resolved.
#include "frontend/frontendHarness.h"

#include "parser/parser.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using frontendHarness::parse;

// The printed form of one scope of the table.
std::string printedScope(const std::string& scope) {
    testing::internal::CaptureStdout();
    symbolTable.printSymbolTable();
    const std::string table = testing::internal::GetCapturedStdout();
    // The newline is part of the search key: without it, asking for "as1" would also match the
    // header of a scope named "as10".
    const std::string header = "Scope: " + scope + "\n";
    const std::size_t start = table.find(header);
    if (start == std::string::npos) {
        return "";
    }
    // The search starts past the scope's own header. The last scope printed has no header after
    // it, and the substring then runs to the end of the table.
    const std::size_t end = table.find("Scope: ", start + header.size());
    return table.substr(start + header.size(),
                        end == std::string::npos ? std::string::npos : end - start - header.size());
}

// Name and line of each symbol in a printed scope, separated by spaces.
std::string scopeEntries(const std::string& scope) {
    std::istringstream printed(printedScope(scope));
    std::string text;
    std::string line;
    while (std::getline(printed, line)) {
        // Asking rfind for position 0 makes this a prefix test; 6 and 13 are the lengths of the
        // two prefixes. "name: a" followed by "source line: 1" becomes "a@1", so the name has to
        // be printed before its line. Other lines are skipped.
        if (line.rfind("name: ", 0) == 0) {
            text += (text.empty() ? "" : " ") + line.substr(6);
        } else if (line.rfind("source line: ", 0) == 0) {
            text += "@" + line.substr(13);
        }
    }
    return text;
}

// The diagnostics are compared as one string, so each expected message brings its own newline and
// several are joined in the order they are reported.
std::string semanticError(int line, const std::string& message) {
    return "Semantic error in test.vn at line " + std::to_string(line) + ": " + message + "\n";
}

TEST(SymbolFiling, FunctionThenParametersThenDeclarationsInSourceOrder) {
    const frontendHarness::Parse outcome =
        parse("int sf1(int a, double b) {\n"
              "  int x = 1, y = 2;\n"
              "  if (a) { string s = \"s\"; }\n"
              "  for (int i = 0; i < 2; i++) { int a2[3], skipped = 1; }\n"
              "  return a;\n"
              "}\n"
              "void sf2() { boolean x = true; }\n");
    ASSERT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.diagnostics, "");
    EXPECT_EQ(scopeEntries("sf1"), "sf1@1 a@1 b@1 x@2 y@2 s@3 i@4 a2@4");
    EXPECT_EQ(scopeEntries("sf2"), "sf2@7 x@7");

    const Symbol* function = symbolTable.lookup("sf1", "sf1", 0);
    ASSERT_NE(function, nullptr);
    EXPECT_TRUE(function->isFunctionSymbol());
    EXPECT_EQ(function->getType(), "int");
    ASSERT_EQ(function->getParameters().size(), 2u);
    EXPECT_EQ(function->getParameters()[0]->getName(), "a");
    EXPECT_EQ(function->getParameters()[1]->getType(), "double");

    const Symbol* x = symbolTable.lookup("sf1", "x", 0);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->getScope(), "sf1");
    EXPECT_EQ(x->getIntValue(), 1);
    EXPECT_TRUE(symbolTable.lookup("sf1", "a2", 0)->isArraySymbol());
    // A declarator that follows an array in the same declaration is parsed but gets no symbol.
    EXPECT_EQ(symbolTable.lookup("sf1", "skipped", 0), nullptr);
    EXPECT_EQ(symbolTable.lookup("sf2", "x", 0)->getType(), "boolean");
}

TEST(SymbolFiling, Conflicts) {
    struct ConflictCase {
        std::string source;
        std::string diagnostics;
    };
    // A function's name, parameters and locals share one scope, so dup2 and dup3 clash with their
    // own function, and the two x of dup4 clash across sibling blocks. In dup6 the refused a does
    // not stop the rest of the list: b = 2 is filed and b = 3 is reported.
    const std::vector<ConflictCase> cases = {
        {"void dup1() {}\n\nint dup1() { return 1; }",
         semanticError(3, "Function 'dup1' already exists.")},
        {"int dup2(int dup2) { return 1; }",
         semanticError(1, "Symbol 'dup2' already exists in scope 'dup2'.")},
        {"void dup3() {\n  int dup3 = 1;\n}",
         semanticError(2, "Symbol 'dup3' already exists in scope 'dup3'.")},
        {"void dup4() {\n  if (c) { int x = 1; }\n  else { int x = 2; }\n}",
         semanticError(3, "Symbol 'x' already exists in scope 'dup4'.")},
        {"void dup5(int a, int a) {}",
         semanticError(1, "Symbol 'a' already exists in scope 'dup5'.")},
        {"void dup6(int a) {\n  int a = 1, b = 2, b = 3;\n}",
         semanticError(2, "Symbol 'a' already exists in scope 'dup6'.") +
             semanticError(2, "Symbol 'b' already exists in scope 'dup6'.")},
        // The second function's parameters and locals go to the first one's scope.
        {"void dup7(int p) {}\nvoid\ndup7(int p, int q) { int r = 1; int q2 = 2; }",
         semanticError(2, "Function 'dup7' already exists.") +
             semanticError(3, "Symbol 'p' already exists in scope 'dup7'.")},
    };
    for (const ConflictCase& c : cases) {
        const frontendHarness::Parse outcome = parse(c.source);
        // A conflict is reported without failing the parse: the result stays 0 and a tree is still
        // built.
        EXPECT_EQ(outcome.result, 0) << "source: " << c.source;
        EXPECT_TRUE(outcome.tree) << "source: " << c.source;
        EXPECT_EQ(outcome.diagnostics, c.diagnostics) << "source: " << c.source;
    }
    EXPECT_EQ(scopeEntries("dup7"), "dup7@1 p@1 q@3 r@3 q2@3");
}

TEST(SymbolFiling, SeparateFunctionsMayShareLocalNames) {
    const frontendHarness::Parse outcome =
        parse("void sh1(int n) { int x = 1; }\nvoid sh2(int n) { int x = 2; }");
    EXPECT_EQ(outcome.diagnostics, "");
    EXPECT_EQ(symbolTable.lookup("sh1", "x", 0)->getIntValue(), 1);
    EXPECT_EQ(symbolTable.lookup("sh2", "x", 0)->getIntValue(), 2);
}

TEST(SymbolFiling, ArraySizeNamesResolveAgainstEarlierDeclarations) {
    struct SizeCase {
        std::string function;
        std::string body;
        int size;
        bool resolved;
    };
    // The size is the literal itself or the value of a name initialised with a plain literal: n =
    // 4 gives 4, while 2 + 3, -8 and m give 0 although the name is found. In as8 the name finds
    // the function's own symbol, and in as9 the loop's n still resolves in the later block, giving
    // 5.
    const std::vector<SizeCase> cases = {
        {"as1", "int n = 4; int a[n];", 4, true},
        {"as2", "int a[n]; int n = 4;", 0, false},
        {"as3", "int a[8];", 8, false},
        {"as4", "int n = 2 + 3; int a[n];", 0, true},
        {"as5", "int n = -8; int a[n];", 0, true},
        {"as6", "int m = 8; int n = m; int a[n];", 0, true},
        {"as7", "int a[missing];", 0, false},
        {"as8", "int a[as8];", 0, true},
        {"as9", "for (int n = 5; n < 1; n++) {} { int a[n] = {1}; }", 5, true},
    };
    for (const SizeCase& c : cases) {
        const frontendHarness::Parse outcome =
            parse("void " + c.function + "(int p) { " + c.body + " }");
        ASSERT_EQ(outcome.diagnostics, "") << c.body;
        const Symbol* array = symbolTable.lookup(c.function, "a", 0);
        ASSERT_NE(array, nullptr) << c.body;
        EXPECT_EQ(array->getArraySize(), c.size) << c.body;
        // A size of 0 does not tell an unknown name from one without a usable value, so the
        // printed link is checked too. Each case declares one array, so a hit belongs to a.
        const bool resolved =
            printedScope(c.function).find("array size symbol: ") != std::string::npos;
        EXPECT_EQ(resolved, c.resolved) << c.body;
    }
}

TEST(SymbolFiling, ArraySizedByAParameter) {
    const frontendHarness::Parse outcome = parse("void ap1(int n) { int a[n]; }");
    ASSERT_EQ(outcome.diagnostics, "");
    EXPECT_NE(printedScope("ap1").find("array size symbol: n"), std::string::npos);
}

TEST(SymbolFiling, RejectedTopLevelStatementFilesNothing) {
    const frontendHarness::Parse outcome = parse("int top1 = 1;\nvoid top2() {}");
    EXPECT_EQ(outcome.result, 1);
    // The parse ends at the top-level statement, so the function after it is never reached.
    EXPECT_EQ(symbolTable.lookup("top2", "top2", 0), nullptr);
    EXPECT_EQ(symbolTable.lookup("top2", "top1", 0), nullptr);
}

} // namespace
