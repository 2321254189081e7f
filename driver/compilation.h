#pragma once

// One compilation inside this process, from a source stream to assembly
// text: the stage sequence that vorncc runs, and the fuzz target too.

#include <cstdio>
#include <ostream>
#include <string>

class IRProgram;
class Node;

namespace CompilerDriver {

// What the caller does between the stages. A hook that returns false has
// reported why, and the compilation ends with status 1.
class StageHooks {
public:
    virtual ~StageHooks() = default;

    virtual bool parsed(const Node& /*program*/) { return true; }
    virtual bool analysed(const Node& /*program*/) { return true; }
    virtual bool lowered(const IRProgram& /*program*/) { return true; }
    // Where code generation writes; null ends the compilation.
    virtual std::ostream* assemblyOutput() = 0;
    // Called once the whole assembly has been generated into that stream.
    virtual bool assemblyGenerated() { return true; }
};

// What changes the code a compilation writes.
struct CompilationOptions {
    // -O: the lowered IR goes through the optimizer (the lowered hook sees
    // the optimized IR), and the back end is told.
    bool optimize = false;
    // -g: the back end writes debugging information.
    bool debugInfo = false;
};

// Scans, parses, analyses, lowers and generates `source`, whose diagnostics
// name it `sourcePath`, and returns the exit status (0 or 1). Internal errors
// of lowering and code generation, hooks included, are reported here. Nothing
// of the compilation outlives the call: the next one in this process starts
// as in a new process.
int compileInProcess(FILE* source, const std::string& sourcePath, StageHooks& hooks,
                     const CompilationOptions& options = {});

} // namespace CompilerDriver
