#pragma once

// One run of the compiler's front end and analyser, in this process, over
// a document's text: what it reports, and what the editor features need
// from the tree it builds.

#include "lsp/programIndex.h"
#include "shared/error/diagnostic.h"

#include <optional>
#include <string>
#include <vector>

namespace CompilerDriver {
class StageThread;
}

namespace lsp {

class LineIndex;

struct DocumentAnalysis {
    // The errors as the compiler reports them, then the warnings.
    std::vector<Diagnostic> diagnostics;
    // Present when the whole text parsed.
    std::optional<ProgramIndex> index;
};

// Runs the stages on `stages` (whose stack is deep enough for any input
// the parser accepts), and leaves the front end's state as a new process
// has it. `fileName` is the name messages would give the source.
DocumentAnalysis analyseDocument(const std::string& text, const std::string& fileName,
                                 const LineIndex& lines, CompilerDriver::StageThread& stages);

} // namespace lsp
