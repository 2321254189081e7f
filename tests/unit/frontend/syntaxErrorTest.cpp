// What the parser reports for input it rejects, and where: the grammar's own
// errors, the constructs its actions refuse, and stack exhaustion.
#include "frontend/frontendHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using frontendHarness::parse;

struct RejectedCase {
    std::string source;
    std::string diagnostics;
};

// Serves both the grammar's errors and the messages of the actions, which share this prefix. The
// closing newline lets expected messages be joined.
std::string syntaxError(int line, const std::string& message) {
    return "Syntax error in test.vn at line " + std::to_string(line) + ": " + message + "\n";
}

std::string unexpected(int line, const std::string& details) {
    return syntaxError(line, "syntax error, unexpected " + details);
}

// Each source is wrapped in a function of its own, unless it is a whole
// program.
std::string inFunction(const std::string& body) {
    return "void " + frontendHarness::uniqueFunctionName() + "() { " + body + " }";
}

// The result is 1 for a syntax error or a construct refused by an action, and 2 when the parser's
// stack runs out.
void expectRejected(const std::vector<RejectedCase>& cases, int result = 1) {
    for (const RejectedCase& c : cases) {
        const frontendHarness::Parse outcome = parse(c.source);
        EXPECT_EQ(outcome.result, result) << "source: " << c.source;
        EXPECT_EQ(outcome.diagnostics, c.diagnostics) << "source: " << c.source;
    }
}

TEST(SyntaxError, TopLevel) {
    expectRejected({
        {"}", unexpected(1, "T_RBRACE, expecting end of file")},
        {"void f1() {}\n\n}", unexpected(3, "T_RBRACE, expecting end of file")},
        {"int x;", unexpected(1, "T_SEMICOLON, expecting T_LPAREN or T_LBRACKET or T_ASSIGN")},
        {"void", unexpected(1, "end of file, expecting T_ID")},
        {"void f() {\n", unexpected(2, "end of file")},
        {"void f(int) {}", unexpected(1, "T_RPAREN, expecting T_ID")},
        {"void f(int a,) {}", unexpected(1, "T_RPAREN")},
        {"void f(int a, b) {}", unexpected(1, "T_ID")},
        {"void f(int a[3]) {}", unexpected(1, "T_LBRACKET, expecting T_RPAREN")},
        {"void f();", unexpected(1, "T_SEMICOLON, expecting T_LBRACE")},
        // Six tokens could follow: too many to list.
        {"f", unexpected(1, "end of file")},
    });
}

TEST(SyntaxError, Statements) {
    expectRejected({
        {inFunction("int x;"), unexpected(1, "T_SEMICOLON, expecting T_LBRACKET or T_ASSIGN")},
        {"void g() {\n  x = 1\n}", unexpected(3, "T_RBRACE, expecting T_SEMICOLON")},
        {inFunction("x = y = 1;"), unexpected(1, "T_ASSIGN, expecting T_SEMICOLON")},
        {inFunction("x *= 2;"), unexpected(1, "T_TIMES")},
        {inFunction("1 + 2;"), unexpected(1, "T_INT_LITERAL")},
        {inFunction("if (x) y = 1;"), unexpected(1, "T_ID, expecting T_LBRACE")},
        {inFunction("if (x) {} else if (y) {}"), unexpected(1, "T_IF, expecting T_LBRACE")},
        {inFunction("else {}"), unexpected(1, "T_ELSE")},
        {inFunction("while (x) y++;"), unexpected(1, "T_ID, expecting T_LBRACE")},
        {inFunction("for (i = 0, j = 0;;) {}"), unexpected(1, "T_COMMA, expecting T_SEMICOLON")},
        {inFunction("for (;;) x++;"), unexpected(1, "T_ID, expecting T_LBRACE")},
        {inFunction("f(1)(2);"), unexpected(1, "T_LPAREN, expecting T_SEMICOLON")},
        {inFunction("++x++;"), unexpected(1, "T_INCREMENT, expecting T_SEMICOLON")},
        {inFunction("x = ;"), unexpected(1, "T_SEMICOLON")},
        {inFunction("return return;"), unexpected(1, "T_RETURN, expecting T_SEMICOLON")},
        {inFunction("print;"), unexpected(1, "T_SEMICOLON, expecting T_LPAREN")},
        {inFunction("break"), unexpected(1, "T_RBRACE, expecting T_SEMICOLON")},
        {inFunction("void f() {}"), unexpected(1, "T_LPAREN, expecting T_LBRACKET or T_ASSIGN")},
    });
}

TEST(SyntaxError, ArraysAndCasts) {
    // An index is a single literal or name, so a[i+1] fails at the plus. Only the first declarator
    // of a list may be an array; a later name must be followed by "=". A cast covers one literal
    // or name and has to be the whole initializer: (int) y + 1 fails at the plus, and assignments
    // and arguments refuse casts.
    expectRejected({
        {inFunction("x = a[i+1];"), unexpected(1, "T_PLUS, expecting T_RBRACKET")},
        {inFunction("x = a[1][2];"), unexpected(1, "T_LBRACKET, expecting T_SEMICOLON")},
        {inFunction("int a[] = {1};"),
         unexpected(1, "T_RBRACKET, expecting T_INT_LITERAL or T_ID")},
        {inFunction("int a[3] = {};"), unexpected(1, "T_RBRACE")},
        {inFunction("int x = 1, a[3];"), unexpected(1, "T_LBRACKET, expecting T_ASSIGN")},
        {inFunction("int a[2], b[2];"), unexpected(1, "T_LBRACKET, expecting T_ASSIGN")},
        {inFunction("int x = (int)(y);"),
         unexpected(1, "T_LPAREN, expecting T_INT_LITERAL or T_ID or T_CHARACTER_LITERAL or "
                       "T_DECIMAL_LITERAL")},
        {inFunction("int x = (int) -1;"),
         unexpected(1, "T_MINUS, expecting T_INT_LITERAL or T_ID or T_CHARACTER_LITERAL or "
                       "T_DECIMAL_LITERAL")},
        {inFunction("x = (int) y;"), unexpected(1, "T_INT")},
        {inFunction("int x = (int) y + 1;"), unexpected(1, "T_PLUS, expecting T_SEMICOLON")},
        {inFunction("print((int) y);"), unexpected(1, "T_INT")},
    });
}

TEST(SyntaxError, IsReportedAtTheLineOfTheLookahead) {
    expectRejected({
        {"void h1() {\n  int x = 1\n\n  int y = 2;\n}",
         unexpected(4, "T_INT, expecting T_SEMICOLON")},
        {"void h2() {\n  #{ a\n  comment }#\n  x = 1 #\n}", unexpected(5, "T_RBRACE, expecting "
                                                                          "T_SEMICOLON")},
    });
}

TEST(SyntaxError, FirstErrorEndsTheParse) {
    // Neither the surplus brace nor "int y;" is reported, because the parser does not resume after
    // an error.
    expectRejected({
        {"void k1() { x = ; }\n}\nint y;", unexpected(1, "T_SEMICOLON")},
    });
}

TEST(SyntaxError, LexicalErrorsBeforeItAreReportedFirst) {
    expectRejected({
        {"void k2() {\n  $x = 1;\n  x =\n}",
         "Lexer error in test.vn at line 2: illegal character '$'\n" + unexpected(4, "T_RBRACE")},
        {"void k7() {\n  int a = 1 @ 2;\n  a;\n}",
         "Lexer error in test.vn at line 2: illegal character '@'\n" +
             unexpected(2, "T_INT_LITERAL, expecting T_SEMICOLON")},
    });
}

TEST(RejectedConstruct, ReportsItsOwnMessageAndStops) {
    const std::string increment = "Invalid increment/decrement target: expressions like ++(x + 1) "
                                  "or (x + 1)++ are not allowed.";
    const std::string decrement = "Invalid increment/decrement target: expressions like --(x + 1) "
                                  "or (x + 1)-- are not allowed.";
    expectRejected({
        {inFunction("x;"), syntaxError(1, "Standalone variable or array access.")},
        {inFunction("\na[1];"), syntaxError(2, "Standalone variable or array access.")},
        {inFunction("exit(1, 2);"), syntaxError(1, "> 1 arguments passed to exit().")},
        {inFunction("\n\nexit(\n1,\n2);"), syntaxError(3, "> 1 arguments passed to exit().")},
        {inFunction("(x + 1)++;"), syntaxError(1, increment)},
        {inFunction("++(x + 1);"), syntaxError(1, increment)},
        {inFunction("++(a = 1);"), syntaxError(1, increment)},
        {inFunction("(1)++;"), syntaxError(1, increment)},
        {inFunction("(x + 1)--;"), syntaxError(1, decrement)},
        {inFunction("--(x + 1);"), syntaxError(1, decrement)},
        {inFunction("for (;; (x * 2)--) {}"), syntaxError(1, decrement)},
        {"\nf();",
         "Semantic error in test.vn at line 2: all statements must be inside a function\n"},
        {"int x = 1;", "Semantic error in test.vn at line 1: all statements must be inside a "
                       "function\n"},
        {"void k3() {}\nprint(\"a\");\nvoid k4() {}",
         "Semantic error in test.vn at line 2: all statements must be inside a function\n"},
        // The statement's own check comes before the one for its position.
        {"x;", syntaxError(1, "Standalone variable or array access.")},
        {"exit(1, 2);", syntaxError(1, "> 1 arguments passed to exit().")},
        // Only the first rejection is reported.
        {inFunction("x; y; exit(1, 2);"), syntaxError(1, "Standalone variable or array access.")},
        {"f();\ng();", "Semantic error in test.vn at line 1: all statements must be inside a "
                       "function\n"},
    });
}

TEST(RejectedConstruct, ComesAfterEarlierLexicalErrors) {
    expectRejected({
        {"void k6() {\n  int a = 1; @\n  a;\n}",
         "Lexer error in test.vn at line 2: illegal character '@'\n" +
             syntaxError(3, "Standalone variable or array access.")},
    });
}

std::string nestedBlocks(int depth) {
    // The first brace is the function's own body, so a depth of 3 gives "{{{}}}" with two blocks
    // inside it. No brace closes before all are open, so the parser's stack has to hold every
    // level at once.
    return "void " + frontendHarness::uniqueFunctionName() + "() " + std::string(depth, '{') +
           std::string(depth, '}');
}

TEST(ParseStack, GrowsFromItsInitialSize) {
    // Bison starts with 200 stack entries by default, fewer than the 1000 open braces, so the
    // stack has to grow.
    const frontendHarness::Parse outcome = parse(nestedBlocks(1000));
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.diagnostics, "");
}

TEST(ParseStack, StopsWithMemoryExhaustedAtItsLimit) {
    // 1000 levels pass in the test above and 6000 do not, so the limit lies between the two. The
    // leading newline of the second case shows that the message carries the line reached, not a
    // fixed 1.
    expectRejected({{nestedBlocks(6000), syntaxError(1, "memory exhausted")},
                    {"\n" + nestedBlocks(100000), syntaxError(2, "memory exhausted")}},
                   2);
}

} // namespace
