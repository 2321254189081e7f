#pragma once

// --explore: every stage of a compilation on one self-contained HTML page.

#include <filesystem>
#include <ostream>

namespace Explorer {

// Compiles `source` in this process, once without and once with -O, and
// writes the page: the source with its diagnostics, the semantic tree, and
// for each of the two compilations the IR of each function with a picture of
// its control-flow graph (laid out by Graphviz's dot, when it is on PATH) and
// the assembly, each line tied to its source line. The page opens on the -O view when `optimizedFirst`. Those
// compilations print nothing; false if the source cannot be read, said on
// standard error.
bool writeExplorerPage(const std::filesystem::path& source, bool optimizedFirst,
                       std::ostream& out);

} // namespace Explorer
