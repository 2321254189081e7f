#include "driver/compilation.h"

#include "VornIR/VornIR.h"
#include "codegen/codeGenerator.h"
#include "optimizer/optimizer.h"
#include "parser/parser.h"
#include "semantic_analyzer/semanticAnalyzer.h"
#include "shared/error/error.h"

#include <exception>
#include <malloc.h>
#include <iostream>
#include <memory>

namespace CompilerDriver {
namespace {

// The scanner, the parser's tree and symbols, and the error count are
// globals; this leaves them as a new process has them.
void discardCompilationState() {
    resetFrontEnd();
    Error::clear();
}

// Pages freed go back to the system (the allocator keeps freed small blocks
// otherwise), so that the peak holds one representation of the program at a
// time.
void returnFreedPages() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

int lowerAndGenerate(StageHooks& hooks, const std::string& sourcePath,
                     const CompilationOptions& options) {
    auto lowering = std::make_unique<VornIR>();
    const IRProgram* program = &lowering->lower(ast);
    // Nothing reads the tree once it is lowered (symbols keep copies of what
    // they need), so it goes before the optimizer and the back end build
    // their own structures.
    delete ast;
    ast = nullptr;
    returnFreedPages();
    IRProgram optimized;
    if (options.optimize) {
        optimized = Optimizer::optimizeProgram(lowering->takeProgram(), symbolTable);
        program = &optimized;
        lowering.reset();
        returnFreedPages();
    }
    if (!hooks.lowered(*program)) {
        return 1;
    }
    std::ostream* output = hooks.assemblyOutput();
    if (!output) {
        return 1;
    }
    CodeGenerator generator(symbolTable);
    generator.setOptimize(options.optimize);
    generator.setDebugInfo(options.debugInfo);
    generator.setSourceName(sourcePath);
    generator.generate(*program, *output);
    return hooks.assemblyGenerated() ? 0 : 1;
}

int runStages(FILE* source, const std::string& sourcePath, StageHooks& hooks,
              const CompilationOptions& options) {
    Error::setSourceFile(sourcePath);
    yyin = source;
    if (yyparse() != 0 || Error::hasErrors() || !ast || !hooks.parsed(*ast)) {
        return 1;
    }
    {
        // The analyzer's own tables (the names declared so far) serve the
        // analysis only: they go before lowering builds the IR beside the tree.
        SemanticAnalyzer analyzer(symbolTable);
        analyzer.analyze(ast);
    }
    if (Error::hasErrors() || !hooks.analysed(*ast)) {
        return 1;
    }
    try {
        return lowerAndGenerate(hooks, sourcePath, options);
    } catch (const std::exception& error) {
        std::cerr << "Compilation error: " << error.what() << '\n';
        return 1;
    }
}

} // namespace

int compileInProcess(FILE* source, const std::string& sourcePath, StageHooks& hooks,
                     const CompilationOptions& options) {
    discardCompilationState();
    const int status = runStages(source, sourcePath, hooks, options);
    discardCompilationState();
    return status;
}

} // namespace CompilerDriver
