#include "lsp/documentAnalysis.h"

#include "driver/stageStack.h"
#include "lsp/lineIndex.h"
#include "parser/parser.h"
#include "semantic_analyzer/semanticAnalyzer.h"
#include "semantic_analyzer/warnings.h"
#include "shared/error/error.h"

#include <cstdio>
#include <exception>

namespace lsp {
namespace {

// The scanner, the tree, the symbols and the error count are globals: each
// analysis starts and ends with them as a new process has them.
void resetCompilerState() {
    resetFrontEnd();
    Error::clear();
    Error::setListener({});
}

// The stages as the compiler runs them up to code generation: no analysis
// after a scanner or syntax error, no warnings after any error.
void runStages(FILE* source, const LineIndex& lines, DocumentAnalysis& analysis) {
    yyin = source;
    const bool parsed = yyparse() == 0 && ast;
    if (ast) {
        analysis.index = ProgramIndex::build(*ast, symbolTable, lines);
    }
    if (!parsed || Error::hasErrors()) {
        return;
    }
    SemanticAnalyzer analyzer(symbolTable);
    analyzer.analyze(ast);
    if (Error::hasErrors()) {
        return;
    }
    for (Diagnostic& warning : collectWarnings(*ast)) {
        analysis.diagnostics.push_back(std::move(warning));
    }
}

} // namespace

DocumentAnalysis analyseDocument(const std::string& text, const std::string& fileName,
                                 const LineIndex& lines, CompilerDriver::StageThread& stages) {
    DocumentAnalysis analysis;
    stages.run([&] {
        resetCompilerState();
        Error::setSourceFile(fileName);
        Error::setListener([&](const Diagnostic& diagnostic) {
            analysis.diagnostics.push_back(diagnostic);
        });
        FILE* source = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        if (source) {
            try {
                runStages(source, lines, analysis);
            } catch (const std::exception& error) {
                analysis.diagnostics.push_back(
                    {Diagnostic::Severity::Error, "Internal error", error.what(), {1, 0, 0}});
            }
            std::fclose(source);
        }
        yyin = nullptr;
        resetCompilerState();
        return 0;
    });
    return analysis;
}

} // namespace lsp
