/*
 * Feeds a string through the process-wide parser and analyser and gathers their reports through
 * the Error listener. The parser's input, tree and symbol table are globals, so each call first
 * resets the front end and clears the errors. At the end it drops the listener and the input and
 * restores the source file name, which keeps other tests unaffected.
 */
#include "sourceAnalysis.h"

#include "parser/parser.h"
#include "semantic_analyzer/semanticAnalyzer.h"
#include "shared/error/error.h"

#include <cstdio>

namespace sourceAnalysis {

std::string reportText(const Diagnostic& diagnostic) {
    const SourceRange& range = diagnostic.range;
    return diagnostic.kind + " " + std::to_string(range.line) + ":" +
           std::to_string(range.firstColumn) + "-" + std::to_string(range.lastColumn) + ": " +
           diagnostic.message;
}

Analysis analyzeSource(const std::string& source) {
    resetFrontEnd();
    Error::clear();
    // The other tests of this process name no source file.
    const std::string previousSourceFile = Error::getSourceFile();
    Error::setSourceFile("test.vn");
    Analysis analysis;
    Error::setListener([&analysis](const Diagnostic& diagnostic) {
        analysis.errors.push_back(reportText(diagnostic));
    });
    FILE* input = std::tmpfile();
    std::fwrite(source.data(), 1, source.size(), input);
    std::rewind(input);
    yyin = input;
    if (yyparse() == 0 && ast) {
        SemanticAnalyzer(symbolTable).analyze(ast);
        analysis.tree = ast;
    }
    // The listener refers to the local analysis, so it must be gone before this function returns.
    Error::setListener({});
    Error::setSourceFile(previousSourceFile);
    std::fclose(input);
    yyin = nullptr;
    return analysis;
}

} // namespace sourceAnalysis
