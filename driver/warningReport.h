#pragma once

// What -W prints: the warnings about a source, one line each on standard
// error, before anything else of its compilation.

#include <filesystem>

namespace CompilerDriver {

// Runs the front end and the analyser over `source` on their own, silently,
// and prints "Warning in <file> at line N: <message>" for each warning.
// A source that does not open, or has errors, gets none: the compilation
// proper reports those.
void printWarnings(const std::filesystem::path& source);

} // namespace CompilerDriver
