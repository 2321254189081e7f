#pragma once

#include <filesystem>
#include <ostream>

namespace CompilerDriver {

struct Options {
    std::filesystem::path source;
    std::filesystem::path output;
    bool dumpParserAst = false;
    bool dumpSemanticAst = false;
    bool dumpIr = false;
    bool dumpAssembly = false;
    bool dumpCfg = false;
    bool explore = false;
    // -O: the IR goes through the optimizer, and the back end is told.
    bool optimize = false;
    // -g: the assembly carries line entries, call-frame information and
    // DWARF descriptions of the functions and their variables.
    bool debugInfo = false;
    // -W: the warnings about the source first, on standard error.
    bool warnings = false;
};

// Fills `options` as it goes; after a false result its contents mean nothing.
bool parseOptions(int argc, char** argv, Options& options);
void printUsage(const char* program, std::ostream& output);
// Runs one whole compilation and returns the process exit status.
int compile(const Options& options, const char* compilerExecutable);

} // namespace CompilerDriver
