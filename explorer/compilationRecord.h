#pragma once

// What the page shows of one compilation, recorded by stage hooks as the
// stages hand their results on: the tree dies before the back end runs, so
// it is kept in a form of its own.

#include "shared/vornir-cfg/ir-program.h"

#include <string>
#include <vector>

namespace Explorer {

// The semantic tree in pre-order, each node with its parent's index (-1 for
// the root): flat, so that no stage of the page recurses once per level.
struct TreeRecord {
    struct Entry {
        int kind;    // index into kinds
        int type;    // index into types; types[0] is ""
        int line;
        int parent;
        std::string value;  // as the page shows it; literals quoted
    };
    std::vector<std::string> kinds;
    std::vector<std::string> types{""};
    std::vector<Entry> nodes;
};

struct CompilationRecord {
    int status = 1;
    bool analysed = false;   // the tree is there
    bool lowered = false;    // the IR is there
    bool assembled = false;  // and the assembly
    TreeRecord tree;
    IRProgram program;
    // With debug lines, which tie it to the source; without what only the
    // debugger reads, it is the assembly of a compilation without -g.
    std::string assembly;
    // What the compilation printed on standard error, captured.
    std::string diagnostics;
};

struct RecordOptions {
    bool optimize = false;
    bool recordTree = true;
};

// Compiles `source` in this process with debug lines (its diagnostics naming
// `sourcePath`), printing nothing.
CompilationRecord recordCompilation(const std::string& source, const std::string& sourcePath,
                                    const RecordOptions& options);

} // namespace Explorer
