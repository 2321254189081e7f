#include "lexer/lexer.h"
#include "parser.tab.h"
#include "parser/parser.h"

void resetFrontEnd() {
    delete ast;
    ast = nullptr;
    while (!symbols.empty()) {
        delete symbols.front();
        symbols.pop();
    }
    symbolTable.clear();
    yylex_destroy();
    // An empty rule takes its line from the location before it, which at
    // the start of a parse is whatever the last token of the previous parse
    // left here.
    yylloc = YYLTYPE{};
}
