// The byte columns the scanner records beside each token's line, the ranges
// the parser gives the nodes and symbols from them, and the ranges the
// scanner's and the parser's errors point at.
#include "frontend/frontendHarness.h"

#include "parser/parser.h"
#include "shared/error/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using frontendHarness::parse;
using frontendHarness::rangeText;
using frontendHarness::scan;

// One source and the ranges scan() should render for it: "line:first-last" for each token in
// order, then one for the end of input. Columns count bytes from 1 and the last column is one past
// the token.
struct ColumnCase {
    std::string name;
    std::string source;
    std::string ranges;
};

// In "int x = 10;" the keyword fills bytes 1 to 3, giving 1:1-4, and the end of input sits after
// byte 11 as the empty range 1:12-12. In the tab case the tab is byte 1, so int spans 2-5, and two
// more tabs at 5 and 6 put x at 7-8. The two-byte character makes its quoted literal four bytes
// long, 1:1-5.
TEST(Columns, TokensSpanTheirBytes) {
    const std::vector<ColumnCase> cases = {
        {"one line", "int x = 10;", "1:1-4 1:5-6 1:7-8 1:9-11 1:11-12 1:12-12"},
        {"a tab is one column", "\tint\t\tx;", "1:2-5 1:7-8 1:8-9 1:9-9"},
        {"each byte of a multi-byte character is one column", "\"\xc3\xa9\" 'x' y",
         "1:1-5 1:6-9 1:10-11 1:11-11"},
        {"a line end starts again at column 1", "a\n  bb\n", "1:1-2 2:3-5 3:1-1"},
        {"a blank line between", "a\n\n\t b", "1:1-2 3:3-4 3:4-4"},
        {"after a block comment over lines", "#{ a\n b }# x", "2:7-8 2:8-8"},
        {"after a block comment with a multi-byte character", "x #{\xc3\xa9\n}#y",
         "1:1-2 2:3-4 2:4-4"},
        {"after a line comment", "x # \xc3\xa9 z\ny", "1:1-2 2:1-2 2:2-2"},
        {"longest match", "a<=b++", "1:1-2 1:2-4 1:4-5 1:5-7 1:7-7"},
        {"decimal and keyword", "return 3.25;", "1:1-7 1:8-12 1:12-13 1:13-13"},
    };
    for (const ColumnCase& c : cases) {
        EXPECT_EQ(scan(c.source).ranges, c.ranges) << c.name;
    }
}

TEST(Columns, TheLocationTheDumpsPrintKeepsColumnZero) {
    // scan() checks every token's first and last column is 0; its lines are
    // those of the ranges.
    const frontendHarness::Scan result = scan("a\n\tb #{\n}# c");
    EXPECT_EQ(result.tokens, "T_ID(a)@1 T_ID(b)@2 T_ID(c)@3 EOF@3");
    EXPECT_EQ(result.ranges, "1:1-2 2:2-3 3:4-5 3:5-5");
}

// The reports of one parse as "Kind line:first-last: message".
std::vector<std::string> reportsOf(const std::string& source) {
    std::vector<std::string> reports;
    // The listener writes to a local vector through a reference, so it must not stay installed
    // once this function returns.
    Error::setListener([&reports](const Diagnostic& diagnostic) {
        reports.push_back(diagnostic.kind + " " + rangeText(diagnostic.range) + ": " +
                          diagnostic.message);
    });
    const frontendHarness::Parse outcome = parse(source);
    // An empty function uninstalls the listener before `reports` goes out of scope. A later error
    // would otherwise call a lambda whose reference dangles.
    Error::setListener({});
    EXPECT_EQ(outcome.diagnostics, "") << "a listener takes every report";
    return reports;
}

// The whole vector is compared, so a missing, additional or reordered report fails the case.
struct ReportCase {
    std::string source;
    std::vector<std::string> reports;
};

TEST(Columns, ErrorsPointAtTheOffendingToken) {
    const std::vector<ReportCase> cases = {
        {"void f() {\n  int x = @;\n}",
         {"Lexer error 2:11-12: illegal character '@'",
          "Syntax error 2:12-13: syntax error, unexpected T_SEMICOLON"}},
        {"void f() { \xc3\xa9 }",
         {"Lexer error 1:12-13: illegal character '\xc3'",
          "Lexer error 1:13-14: illegal character '\xa9'"}},
        {"void f() { int x = 99999999999; }",
         {"Lexer error 1:20-31: integer literal '99999999999' out of range"}},
        {"void f() {\n\tint x = ;\n}",
         {"Syntax error 2:10-11: syntax error, unexpected T_SEMICOLON"}},
        {"void f() {", {"Syntax error 1:11-11: syntax error, unexpected end of file"}},
        {"void f() {\n  int y = 0;\n  y;\n}",
         {"Syntax error 3:3-4: Standalone variable or array access."}},
        {"void f() { exit(1, 2); }", {"Syntax error 1:12-16: > 1 arguments passed to exit()."}},
        {"int z = 1;", {"Semantic error 1:1-4: all statements must be inside a function"}},
        {"void f() {\n  ++(a + 1);\n}",
         {"Syntax error 2:3-5: Invalid increment/decrement target: expressions like ++(x + 1) "
          "or (x + 1)++ are not allowed."}},
    };
    for (const ReportCase& c : cases) {
        EXPECT_EQ(reportsOf(c.source), c.reports) << c.source;
        // Nearly all these cases declare a function f, and the symbol table outlives each parse.
        // Without clearing it, one case's f would still be there when the next is parsed.
        symbolTable.clear();
    }
}

} // namespace

namespace {

// Nodes take the range of their token: a function or parameter that of its
// name, a binary operation that of its operator, everything else that of
// its first token. Their lines stay those the dumps print.
TEST(Columns, NodesAndSymbolsCarryTheRangeOfTheirTokenOrName) {
    // The function's name stands on a line after its return type so that the two ranges differ:
    // FunctionDeclaration takes 2:1-4 from rg1 while its Type takes 1:1-4 from int. Program,
    // ExternalList and StatementList expect columns 0-0, which no token can have because columns
    // start at 1. The other lists start where their first element does, such as ParameterList at
    // 2:5-8.
    const frontendHarness::Parse outcome = parse("int\nrg1(int a,\n    double bb) {\n"
                                                 "  int c = a * -2;\n"
                                                 "  rg1(c, bb);\n"
                                                 "  return c;\n}\n");
    // Stops the test when the parse failed, because ranges() dereferences the tree without a null
    // check.
    ASSERT_EQ(outcome.result, 0);
    EXPECT_EQ(frontendHarness::ranges(outcome.tree.get()),
              "Program@1:0-0 ExternalList@1:0-0 FunctionDeclaration@2:1-4 Type@1:1-4 "
              "ParameterList@2:5-8 Parameter@2:9-10 Type@2:5-8 Parameter@3:12-14 Type@3:5-11 "
              "Block@3:16-17 StatementList@3:0-0 "
              "Declaration@4:3-6 Type@4:3-6 DeclaratorList@4:7-8 Declarator@4:7-8 "
              "Initializer@4:9-10 BinaryOp@4:13-14 Identifier@4:11-12 UnaryOp@4:15-16 "
              "IntLiteral@4:16-17 "
              "CallStatement@5:3-6 Identifier@5:3-6 ArgumentList@5:7-8 Identifier@5:7-8 "
              "Identifier@5:10-12 "
              "ReturnStatement@6:3-9 Identifier@6:10-11");
    const std::vector<std::string> names = {"rg1", "a", "bb", "c"};
    std::string symbolRanges;
    for (const std::string& name : names) {
        // The symbols are read from the global table that the parse above filled, so nothing may
        // clear it in between. rg1 itself is looked up under its own name, like its parameters and
        // its local variable.
        const Symbol* symbol = symbolTable.lookup("rg1", name, 0);
        ASSERT_NE(symbol, nullptr) << name;
        symbolRanges += name + "@" + rangeText(symbol->getRange()) + " ";
    }
    EXPECT_EQ(symbolRanges, "rg1@2:1-4 a@2:9-10 bb@3:12-14 c@4:7-8 ");
}

} // namespace
