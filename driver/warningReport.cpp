/*
 * Compiles a source in-process only as far as the analysed tree, collects its warnings there and
 * writes them to standard error in one piece. A listener that ignores diagnostics is installed
 * just for that run.
 */
#include "driver/warningReport.h"

#include "driver/compilation.h"
#include "semantic_analyzer/warnings.h"
#include "shared/error/error.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace CompilerDriver {
namespace {

// Keeps the warnings of the analysed tree and ends the compilation there.
class WarningHooks : public StageHooks {
public:
    bool analysed(const Node& program) override {
        warnings = collectWarnings(program);
        return false;
    }
    std::ostream* assemblyOutput() override { return nullptr; }

    std::vector<Diagnostic> warnings;
};

} // namespace

void printWarnings(const std::filesystem::path& source) {
    FILE* input = std::fopen(source.c_str(), "r");
    if (!input) {
        return;
    }
    WarningHooks hooks;
    Error::setListener([](const Diagnostic&) {});
    compileInProcess(input, source.string(), hooks);
    Error::setListener({});
    std::fclose(input);
    std::string text;
    // If the compilation stops before the tree is analysed, the list is still empty and nothing is
    // printed.
    for (const Diagnostic& warning : hooks.warnings) {
        text += Error::format(warning) + '\n';
    }
    std::cerr << text;
}

} // namespace CompilerDriver
