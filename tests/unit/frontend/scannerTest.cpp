// The scanner over the inputs where longest match, rule order, comments and
// line counting decide the outcome.
#include "frontend/frontendHarness.h"

#include "parser.tab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using frontendHarness::scan;

// Spells a report as it appears on stderr when no listener is set. Each one ends in a newline, so
// cases expecting several just join them in source order.
std::string lexerError(int line, const std::string& message) {
    return "Lexer error in test.vn at line " + std::to_string(line) + ": " + message + "\n";
}

// The byte is appended as a char, so NUL and bytes above 127 are compared exactly as the scanner
// wrote them.
std::string illegal(int line, char c) {
    return lexerError(line, std::string("illegal character '") + c + "'");
}

struct ScanCase {
    std::string source;
    std::string tokens;
    std::string diagnostics;
};

// Expectations instead of assertions let the remaining cases run after one fails. Every case goes
// through scan(), which restarts the scanner, so lines count from 1 again.
void expectScans(const std::vector<ScanCase>& cases) {
    for (const ScanCase& c : cases) {
        const frontendHarness::Scan result = scan(c.source);
        EXPECT_EQ(result.tokens, c.tokens) << "source: " << c.source;
        EXPECT_EQ(result.diagnostics, c.diagnostics) << "source: " << c.source;
    }
}

// Bison numbers named tokens from 258 in the order they are declared. The harness depends on that
// order twice: its table of names is indexed by it, and it takes codes below T_PLUS for tokens
// with a value. A token inserted in the grammar therefore has to be added here and in that table.
TEST(Scanner, TokenCodesFollowTheDeclarationOrder) {
    const std::vector<int> codes = {
        T_INT_LITERAL,
        T_ID,
        T_STRING_LITERAL,
        T_CHARACTER_LITERAL,
        T_DECIMAL_LITERAL,
        T_PLUS,
        T_MINUS,
        T_TIMES,
        T_DIVIDE,
        T_LPAREN,
        T_RPAREN,
        T_LBRACE,
        T_RBRACE,
        T_LBRACKET,
        T_RBRACKET,
        T_SEMICOLON,
        T_COMMA,
        T_ASSIGN,
        T_PLUS_ASSIGN,
        T_MINUS_ASSIGN,
        T_INCREMENT,
        T_DECREMENT,
        T_LESS,
        T_GREATER,
        T_LESS_EQUAL,
        T_GREATER_EQUAL,
        T_EQUAL,
        T_NOT_EQUAL,
        T_NOT,
        T_AND,
        T_OR,
        T_INT,
        T_DOUBLE,
        T_BOOLEAN,
        T_CHARACTER,
        T_VOID,
        T_STRING,
        T_IF,
        T_ELSE,
        T_ELSEIF,
        T_EXIT,
        T_PRINT,
        T_TRUE,
        T_FALSE,
        T_FOR,
        T_WHILE,
        T_CONTINUE,
        T_BREAK,
        T_RETURN,
        UMINUS,
        UPLUS,
    };
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(codes[i], 258 + static_cast<int>(i)) << "position " << i;
    }
}

TEST(Scanner, EveryOperatorAndKeyword) {
    expectScans({
        {"+= -= ++ -- <= >= == != && || + - * / ( ) { } [ ] ; , = < > !",
         "T_PLUS_ASSIGN@1 T_MINUS_ASSIGN@1 T_INCREMENT@1 T_DECREMENT@1 T_LESS_EQUAL@1 "
         "T_GREATER_EQUAL@1 T_EQUAL@1 T_NOT_EQUAL@1 T_AND@1 T_OR@1 T_PLUS@1 T_MINUS@1 "
         "T_TIMES@1 T_DIVIDE@1 T_LPAREN@1 T_RPAREN@1 T_LBRACE@1 T_RBRACE@1 T_LBRACKET@1 "
         "T_RBRACKET@1 T_SEMICOLON@1 T_COMMA@1 T_ASSIGN@1 T_LESS@1 T_GREATER@1 T_NOT@1 EOF@1",
         ""},
        {"int double boolean character void string if else elseif exit print true false for "
         "while continue break return",
         "T_INT@1 T_DOUBLE@1 T_BOOLEAN@1 T_CHARACTER@1 T_VOID@1 T_STRING@1 T_IF@1 T_ELSE@1 "
         "T_ELSEIF@1 T_EXIT@1 T_PRINT@1 T_TRUE@1 T_FALSE@1 T_FOR@1 T_WHILE@1 T_CONTINUE@1 "
         "T_BREAK@1 T_RETURN@1 EOF@1",
         ""},
    });
}

// The longest match decides before the keyword rules do: "iffy" is longer than "if", so it is one
// identifier, and "elseif" is a single token while a space makes it two.
TEST(Scanner, KeywordsAreWholeLowerCaseWords) {
    expectScans({
        {"elseif", "T_ELSEIF@1 EOF@1", ""},
        {"else if", "T_ELSE@1 T_IF@1 EOF@1", ""},
        {"iffy int2 _while Int WHILE",
         "T_ID(iffy)@1 T_ID(int2)@1 T_ID(_while)@1 T_ID(Int)@1 "
         "T_ID(WHILE)@1 EOF@1",
         ""},
        {"truefalse true_", "T_ID(truefalse)@1 T_ID(true_)@1 EOF@1", ""},
    });
}

// Operators are cut greedily from the left. In "<<==" there is no "<<" token, so the first "<"
// stands alone, the second takes the "=" beside it, and one "=" is left over. In "a&&&b" the first
// two bytes make T_AND and the third is illegal on its own.
TEST(Scanner, LongestMatchAmongOperators) {
    expectScans({
        {"!!=", "T_NOT@1 T_NOT_EQUAL@1 EOF@1", ""},
        {"x-->y", "T_ID(x)@1 T_DECREMENT@1 T_GREATER@1 T_ID(y)@1 EOF@1", ""},
        {"+++", "T_INCREMENT@1 T_PLUS@1 EOF@1", ""},
        {"a+=-b", "T_ID(a)@1 T_PLUS_ASSIGN@1 T_MINUS@1 T_ID(b)@1 EOF@1", ""},
        {"<<==", "T_LESS@1 T_LESS_EQUAL@1 T_ASSIGN@1 EOF@1", ""},
        {"a//b", "T_ID(a)@1 T_DIVIDE@1 T_DIVIDE@1 T_ID(b)@1 EOF@1", ""},
        {"a&b", "T_ID(a)@1 T_ID(b)@1 EOF@1", illegal(1, '&')},
        {"a|b", "T_ID(a)@1 T_ID(b)@1 EOF@1", illegal(1, '|')},
        {"a&&&b", "T_ID(a)@1 T_AND@1 T_ID(b)@1 EOF@1", illegal(1, '&')},
    });
}

// A decimal needs digits on both sides of its point. "3." therefore gives the integer 3 and an
// illegal point, and "1.2.3" gives 1.2, an illegal point and the integer 3. The sign in "-12" is a
// token of its own.
TEST(Scanner, NumbersHaveNoExponentSignOrLoneDecimalPoint) {
    expectScans({
        {"3.", "T_INT_LITERAL(3)@1 EOF@1", illegal(1, '.')},
        {".5", "T_INT_LITERAL(5)@1 EOF@1", illegal(1, '.')},
        {"1e5", "T_INT_LITERAL(1)@1 T_ID(e5)@1 EOF@1", ""},
        {"007", "T_INT_LITERAL(7)@1 EOF@1", ""},
        {"-12", "T_MINUS@1 T_INT_LITERAL(12)@1 EOF@1", ""},
        {"3.25 0.1 007.50",
         "T_DECIMAL_LITERAL(3.25)@1 T_DECIMAL_LITERAL(0.1)@1 "
         "T_DECIMAL_LITERAL(7.5)@1 EOF@1",
         ""},
        {"1.2.3", "T_DECIMAL_LITERAL(1.2)@1 T_INT_LITERAL(3)@1 EOF@1", illegal(1, '.')},
        {"0x1F", "T_INT_LITERAL(0)@1 T_ID(x1F)@1 EOF@1", ""},
    });
}

TEST(Scanner, LiteralsBeyondTheirRangeAreReported) {
    // About 10 to the power 400, far above the largest double, which is near 1.8 times 10 to the
    // power 308.
    const std::string hugeDecimal = "1" + std::string(400, '0') + ".5";
    // The value decides, not the number of digits: twelve leading zeros before 2147483647 change
    // nothing, while 2147483648 is one too many. A literal out of range still yields its token,
    // with value 0, so the tokens after it are read as usual. A decimal too small for a double is
    // not an error: the last case becomes 0 without a report.
    expectScans({
        {"2147483647", "T_INT_LITERAL(2147483647)@1 EOF@1", ""},
        {"000000000002147483647", "T_INT_LITERAL(2147483647)@1 EOF@1", ""},
        {"2147483648", "T_INT_LITERAL(0)@1 EOF@1",
         lexerError(1, "integer literal '2147483648' out of range")},
        {"\n4294967296 1", "T_INT_LITERAL(0)@2 T_INT_LITERAL(1)@2 EOF@2",
         lexerError(2, "integer literal '4294967296' out of range")},
        {"99999999999999999999999", "T_INT_LITERAL(0)@1 EOF@1",
         lexerError(1, "integer literal '99999999999999999999999' out of range")},
        {hugeDecimal, "T_DECIMAL_LITERAL(0)@1 EOF@1",
         lexerError(1, "decimal literal '" + hugeDecimal + "' out of range")},
        {"0." + std::string(400, '0') + "1", "T_DECIMAL_LITERAL(0)@1 EOF@1", ""},
    });
}

// The token keeps its quotes and backslashes; turning them into a value is left to
// decodeQuotedLiteral and decodeCharacterLiteral. A character literal holds at most one character
// or escape, so in 'ab' both quotes are illegal and ab is read as an identifier.
TEST(Scanner, StringAndCharacterLiteralsStayRaw) {
    expectScans({
        {R"("a\"b")", R"(T_STRING_LITERAL("a\"b")@1 EOF@1)", ""},
        {R"("" "\\" "x\q")",
         R"(T_STRING_LITERAL("")@1 T_STRING_LITERAL("\\")@1 )"
         R"(T_STRING_LITERAL("x\q")@1 EOF@1)",
         ""},
        {"\"tab\there\"", "T_STRING_LITERAL(\"tab\there\")@1 EOF@1", ""},
        {R"('a' '\n' '\'' '')",
         R"(T_CHARACTER_LITERAL('a')@1 T_CHARACTER_LITERAL('\n')@1 )"
         R"(T_CHARACTER_LITERAL('\'')@1 T_CHARACTER_LITERAL('')@1 EOF@1)",
         ""},
        {R"("it's" '"')", R"(T_STRING_LITERAL("it's")@1 T_CHARACTER_LITERAL('"')@1 EOF@1)", ""},
        {"'ab'", "T_ID(ab)@1 EOF@1", illegal(1, '\'') + illegal(1, '\'')},
    });
}

// When no closing quote is found on the line, the opening one is reported as a single illegal byte
// and scanning resumes right after it, so the text becomes ordinary tokens. A backslash before the
// line end does not carry a string on to the next line.
TEST(Scanner, UnterminatedLiteralsLeaveAnIllegalQuote) {
    expectScans({
        {"\"abc", "T_ID(abc)@1 EOF@1", illegal(1, '"')},
        {"\"a\nb\"", "T_ID(a)@1 T_ID(b)@2 EOF@2", illegal(1, '"') + illegal(2, '"')},
        {"'a", "T_ID(a)@1 EOF@1", illegal(1, '\'')},
        {"'\n'", "EOF@2", illegal(1, '\'') + illegal(2, '\'')},
        {R"("a\)", "T_ID(a)@1 EOF@1", illegal(1, '"') + illegal(1, '\\')},
        {"\"x\\\ny\"", "T_ID(x)@1 T_ID(y)@2 EOF@2",
         illegal(1, '"') + illegal(1, '\\') + illegal(2, '"')},
    });
}

TEST(Scanner, BlockAndLineComments) {
    // The longer of two matches wins. In the first case the line comment covers all of "#{ a }#
    // int x;" and beats the block comment that ends at "}#". With a line end inside, the block
    // match is the longer one and "int x;" is read. Within a block a "}" is taken together with
    // the byte after it unless that is "#": "}}#" uses up both braces and does not close, while
    // "}}}#" leaves a brace for the "#" and does. Blocks don't nest, and one that never closes
    // counts as a line comment.
    expectScans({
        {"#{ a }# int x;", "EOF@1", ""},
        {"#{ a\n}# int x;", "T_INT@2 T_ID(x)@2 T_SEMICOLON@2 EOF@2", ""},
        {"#{ a\n}}# b }#", "EOF@2", ""},
        {"#{ a\n}}}# b", "T_ID(b)@2 EOF@2", ""},
        {"#{ a\n}#b", "T_ID(b)@2 EOF@2", ""},
        {"#{ never closed\nint x", "T_INT@2 T_ID(x)@2 EOF@2", ""},
        {"a # rest { of line\nb", "T_ID(a)@1 T_ID(b)@2 EOF@2", ""},
        {"#{ a\n#{ b\n}# c }#", "T_ID(c)@3 T_RBRACE@3 EOF@3", ""},
        {"#{\n$ \x01 \r\n}#", "EOF@3", ""},
        {"#", "EOF@1", ""},
    });
}

TEST(Scanner, LinesCountEveryNewline) {
    expectScans({
        {"a\n\n#{\n\n}#\nb\n", "T_ID(a)@1 T_ID(b)@6 EOF@7", ""},
        {"a\t \n \tb", "T_ID(a)@1 T_ID(b)@2 EOF@2", ""},
        {"a\n\n\n", "T_ID(a)@1 EOF@4", ""},
        {"", "EOF@1", ""},
        {"a # c\n", "T_ID(a)@1 EOF@2", ""},
    });
}

// Illegal bytes are reported one at a time, so the two-byte character gives two reports, and a
// CRLF line end gives one for its '\r'. Inside a string literal the same bytes pass without a
// report.
TEST(Scanner, ControlAndHighBytesAreIllegalOutsideLiterals) {
    expectScans({
        {"a\r\nb\r\n", "T_ID(a)@1 T_ID(b)@2 EOF@3", illegal(1, '\r') + illegal(2, '\r')},
        {"$ @ `", "EOF@1", illegal(1, '$') + illegal(1, '@') + illegal(1, '`')},
        {"\x01x\x7f", "T_ID(x)@1 EOF@1", illegal(1, '\x01') + illegal(1, '\x7f')},
        {"\xc3\xa9", "EOF@1", illegal(1, '\xc3') + illegal(1, '\xa9')},
        {"\v\f", "EOF@1", illegal(1, '\v') + illegal(1, '\f')},
        {"\"\x01\x1b\xc3\xa9\"", "T_STRING_LITERAL(\"\x01\x1b\xc3\xa9\")@1 EOF@1", ""},
    });
}

TEST(Scanner, NulBytesAreReportedAndTheRestIsRead) {
    // The strings are built with explicit lengths, since a plain literal would end at its first
    // NUL. Outside comments each NUL is reported, yet it does not split the string literal around
    // it: the token comes out as "ab" with the NUL left out. In a line comment it is skipped
    // without a report.
    expectScans({
        {std::string("a\0b\n\0c", 6), "T_ID(a)@1 T_ID(b)@1 T_ID(c)@2 EOF@2",
         illegal(1, '\0') + illegal(2, '\0')},
        {std::string("\"a\0b\" 1", 7), "T_STRING_LITERAL(\"ab\")@1 T_INT_LITERAL(1)@1 EOF@1",
         illegal(1, '\0')},
        {std::string("'\0'", 3), "T_CHARACTER_LITERAL('')@1 EOF@1", illegal(1, '\0')},
        {std::string("# a\0b\nx", 7), "T_ID(x)@2 EOF@2", ""},
    });
}

// Once a block comment has failed to close, no later one closes; once a
// string literal has, no later one on its line does. The cases run in order
// in one process: what one input taught the scanner must not reach the next.
TEST(Scanner, LaterCommentsAndQuotesFailLikeTheFirst) {
    // The reports for the five bytes "\"\" when no closing quote follows: both backslashes and all
    // three quotes are illegal, each on its own.
    const std::string quotes = illegal(1, '"') + illegal(1, '\\') + illegal(1, '"') +
                               illegal(1, '\\') + illegal(1, '"');
    expectScans({
        {"#{ a\n#{ b\nc", "T_ID(c)@3 EOF@3", ""},
        {"#{ a\n}}#\n#{ b\n}#", "EOF@4", ""},
        {"\"\\\"\\\"x\n\"y\"", "T_ID(x)@1 T_STRING_LITERAL(\"y\")@2 EOF@2", quotes},
        {"#{ a\n\"\\\"x #{\n\"c\" #{ d", "T_ID(x)@2 T_STRING_LITERAL(\"c\")@3 EOF@3",
         illegal(2, '"') + illegal(2, '\\') + illegal(2, '"')},
        {"\"\\\"\\\"x #{ e", "T_ID(x)@1 EOF@1", quotes},
        {"\"a\" #{ f\n}#", "T_STRING_LITERAL(\"a\")@1 EOF@2", ""},
    });
}

// The scanner reads its input in pieces of a few kilobytes; tokens and
// comments far longer than a piece keep their meaning, lines and messages.
TEST(Scanner, LongTokensReadAcrossManyRefills) {
    const std::string run(100000, 'a');
    std::string lines;
    for (int i = 0; i < 5000; ++i) {
        lines += "comment text, no end\n";
    }
    // The token without its line; each case adds the "@line" where the run stands.
    const std::string id = "T_ID(" + run + ")";
    // Never closed: the first line is a line comment, the rest is read again.
    std::string names;
    std::string nameTokens;
    for (int line = 1; line <= 5000; ++line) {
        names += "x\n";
        nameTokens += line == 1 ? "" : "T_ID(x)@" + std::to_string(line) + " ";
    }
    expectScans({
        {"#{" + lines + "}# int x;", "T_INT@5001 T_ID(x)@5001 T_SEMICOLON@5001 EOF@5001", ""},
        {"#{" + run + "\n}}# b }#", "EOF@2", ""},
        {"#{" + run + "\n}}}# b", "T_ID(b)@2 EOF@2", ""},
        {"#{" + run + " }# x\ny", "T_ID(y)@2 EOF@2", ""},
        {"#{" + run + "\nint x", "T_INT@2 T_ID(x)@2 EOF@2", ""},
        {"#{\n" + run + "\n$", id + "@2 EOF@3", illegal(3, '$')},
        {"#{" + names + "$", nameTokens + "EOF@5001", illegal(5001, '$')},
        {"a #" + run + "\nb", "T_ID(a)@1 T_ID(b)@2 EOF@2", ""},
        {"\n\"" + run + "\" 1", "T_STRING_LITERAL(\"" + run + "\")@2 T_INT_LITERAL(1)@2 EOF@2",
         ""},
        {std::string("\"") + run + std::string("\0b\"", 3),
         "T_STRING_LITERAL(\"" + run + "b\")@1 EOF@1", illegal(1, '\0')},
        {"x\n\"" + run + "\ny", "T_ID(x)@1 " + id + "@2 T_ID(y)@3 EOF@3", illegal(2, '"')},
        {"a" + std::string(100000, ' ') + "\n" + run, "T_ID(a)@1 " + id + "@2 EOF@2", ""},
    });
}

} // namespace
