/*
 * Pushes source text through the flex scanner and the bison parser inside the test process and
 * renders the outcome as short strings. A run writes its text to a temporary file, resets the
 * scanner, captures stderr while the tokens or the tree are made, then closes the file and clears
 * yyin. Scanning pulls the tokens one by one and prints each at once; parsing lets yyparse() pull
 * them and takes over the tree left in `ast`. The scanner, its yylval and yylloc, `ast` and the
 * symbol queue are globals, so two runs must not overlap. The remaining functions walk a finished
 * tree recursively.
 */
#include "frontend/frontendHarness.h"

#include "lexer/lexer.h"
#include "parser.tab.h"
#include "parser/parser.h"
#include "shared/error/error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace frontendHarness {
namespace {

// Indexed by token code minus T_INT_LITERAL, so the order must be that of the token declarations.
// A token added to the grammar needs its name at the same position here, or every later name
// shifts by one.
const char* const TOKEN_NAMES[] = {
    "T_INT_LITERAL",
    "T_ID",
    "T_STRING_LITERAL",
    "T_CHARACTER_LITERAL",
    "T_DECIMAL_LITERAL",
    "T_PLUS",
    "T_MINUS",
    "T_TIMES",
    "T_DIVIDE",
    "T_LPAREN",
    "T_RPAREN",
    "T_LBRACE",
    "T_RBRACE",
    "T_LBRACKET",
    "T_RBRACKET",
    "T_SEMICOLON",
    "T_COMMA",
    "T_ASSIGN",
    "T_PLUS_ASSIGN",
    "T_MINUS_ASSIGN",
    "T_INCREMENT",
    "T_DECREMENT",
    "T_LESS",
    "T_GREATER",
    "T_LESS_EQUAL",
    "T_GREATER_EQUAL",
    "T_EQUAL",
    "T_NOT_EQUAL",
    "T_NOT",
    "T_AND",
    "T_OR",
    "T_INT",
    "T_DOUBLE",
    "T_BOOLEAN",
    "T_CHARACTER",
    "T_VOID",
    "T_STRING",
    "T_IF",
    "T_ELSE",
    "T_ELSEIF",
    "T_EXIT",
    "T_PRINT",
    "T_TRUE",
    "T_FALSE",
    "T_FOR",
    "T_WHILE",
    "T_CONTINUE",
    "T_BREAK",
    "T_RETURN",
};

// T_ID is one past T_INT_LITERAL, so it gives index 1 and "T_ID". A code outside the table, such
// as UMINUS, which is declared after T_RETURN, is shown as a number instead of reading past the
// end.
std::string tokenName(int code) {
    const int index = code - T_INT_LITERAL;
    if (index < 0 || index >= static_cast<int>(std::size(TOKEN_NAMES))) {
        return "code " + std::to_string(code);
    }
    return TOKEN_NAMES[index];
}

// Reads the global yylval, so it has to run after the yylex() call that returned `code` and before
// the next one overwrites it.
std::string tokenValue(int code) {
    switch (code) {
    case T_INT_LITERAL: return std::to_string(yylval.ival);
    case T_DECIMAL_LITERAL: return formatGeneral15(yylval.fval);
    case T_ID: return *yylval.name;
    case T_STRING_LITERAL:
    case T_CHARACTER_LITERAL: {
        std::string text = yylval.sval;
        // The text was copied above and the scanner's buffer is released here, so a second call
        // for the same token would read and free it again.
        std::free(yylval.sval);
        return text;
    }
    default: return "";
    }
}

// The input goes through a real stream, as the driver's does, so NUL bytes
// and line ends reach the scanner untouched.
FILE* openSource(const std::string& source) {
    // A file from tmpfile() vanishes when the caller closes it. The rewind is needed because
    // writing leaves the position at the end, where the scanner would read nothing.
    FILE* input = std::tmpfile();
    std::fwrite(source.data(), 1, source.size(), input);
    std::rewind(input);
    return input;
}

void restartScanner(FILE* input) {
    Error::setSourceFile(SOURCE_NAME);
    // Has to precede the assignments below: it frees flex's buffers and resets its globals, yyin
    // among them.
    yylex_destroy();
    yyin = input;
    yyrestart(input);
    yylineno = 1;
    yylloc = YYLTYPE{};
}

void discardQueuedSymbols() {
    // The queue holds raw pointers, so popping alone would leak the symbols a parse left behind.
    while (!symbols.empty()) {
        delete symbols.front();
        symbols.pop();
    }
}

} // namespace

Scan scan(const std::string& source) {
    FILE* input = openSource(source);
    restartScanner(input);
    // googletest allows one stderr capture at a time, so each run must fetch its capture before
    // another one starts.
    testing::internal::CaptureStderr();
    std::string tokens;
    std::string ranges;
    for (int code = yylex(); code != 0; code = yylex()) {
        ranges += rangeText(yylloc.range) + " ";
        tokens += tokenName(code);
        // Relies on the tokens that carry values being declared before T_PLUS.
        if (code < T_PLUS) { // the literal and identifier tokens carry values
            tokens += "(" + tokenValue(code) + ")";
        }
        tokens += "@" + std::to_string(yylloc.first_line) + " ";
        EXPECT_EQ(yylloc.last_line, yylloc.first_line);
        EXPECT_EQ(yylloc.first_column, 0);
        EXPECT_EQ(yylloc.last_column, 0);
    }
    // The yylex() call that returned 0 and ended the loop also set yylloc, so this is the position
    // of the end of input.
    tokens += "EOF@" + std::to_string(yylloc.first_line);
    ranges += rangeText(yylloc.range);
    Scan result{tokens, testing::internal::GetCapturedStderr(), ranges};
    std::fclose(input);
    // The FILE is closed, so the scanner's global must not keep pointing at it.
    yyin = nullptr;
    return result;
}

Parse parse(const std::string& source) {
    FILE* input = openSource(source);
    restartScanner(input);
    discardQueuedSymbols();
    ast = nullptr;
    testing::internal::CaptureStderr();
    Parse outcome;
    outcome.result = yyparse();
    outcome.diagnostics = testing::internal::GetCapturedStderr();
    // The returned Parse now owns the tree. Clearing the global next leaves a single owner, so no
    // later use of `ast` can reach a tree that has been deleted.
    outcome.tree.reset(ast);
    ast = nullptr;
    discardQueuedSymbols();
    std::fclose(input);
    yyin = nullptr;
    return outcome;
}

std::string shape(const Node* node) {
    std::string text = node->getKind();
    if (node->hasValue()) {
        text += ":" + node->valueAsString();
    }
    if (node->hasChildren()) {
        text += "(";
        for (const Node* child : node->getChildren()) {
            // The space goes before every child but the first: text still ends in "(" when the
            // first one is added, giving "Kind(a b)".
            text += (text.back() == '(' ? "" : " ") + shape(child);
        }
        text += ")";
    }
    return text;
}

std::string lines(const Node* node) {
    std::string text = node->getKind() + "@" + std::to_string(node->getLine());
    for (const Node* child : node->getChildren()) {
        text += " " + lines(child);
    }
    return text;
}

std::string rangeText(const SourceRange& range) {
    return std::to_string(range.line) + ":" + std::to_string(range.firstColumn) + "-" +
           std::to_string(range.lastColumn);
}

std::string ranges(const Node* node) {
    std::string text = node->getKind() + "@" + rangeText(node->getRange());
    for (const Node* child : node->getChildren()) {
        text += " " + ranges(child);
    }
    return text;
}

// Walks the fixed path Program, ExternalList, FunctionDeclaration, Block, StatementList. The block
// is child 2 because the return type and the parameter list come before it, so a change to the
// order of a function's children must be made here too.
std::string statementShapes(const Node* program) {
    const Node* function = program->getChildren().at(0)->getChildren().at(0);
    const Node* statementList = function->getChildren().at(2)->getChildren().at(0);
    std::string text;
    for (const Node* statement : statementList->getChildren()) {
        text += (text.empty() ? "" : " ") + shape(statement);
    }
    return text;
}

std::string uniqueFunctionName() {
    // Static, so the names go on as case1, case2 and so forth across all tests of the process
    // instead of starting again in each.
    static int counter = 0;
    return "case" + std::to_string(++counter);
}

} // namespace frontendHarness
