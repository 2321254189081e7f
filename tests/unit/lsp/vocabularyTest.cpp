// The words completion offers and rename refuses are the ones the scanner
// does not read as names.
#include "lsp/vocabulary.h"

#include "lexer/lexer.h"
#include "parser.tab.h"
#include "parser/parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

int firstToken(const std::string& text) {
    FILE* input = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    yylex_destroy();
    yyin = input;
    const int token = yylex();
    yylex_destroy();
    std::fclose(input);
    yyin = nullptr;
    return token;
}

TEST(Vocabulary, EveryReservedWordIsAKeywordToTheScanner) {
    for (const lsp::ReservedWord& reserved : lsp::RESERVED_WORDS) {
        EXPECT_NE(firstToken(std::string(reserved.word)), T_ID) << reserved.word;
    }
    EXPECT_EQ(firstToken("interval"), T_ID);
}

} // namespace
