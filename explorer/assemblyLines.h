#pragma once

// The assembly as the page shows it: the text --asm-dump writes, each line
// tied to a source line. It is read from the assembly of a compilation with
// debug lines (-g), whose `.loc 1 <line>` directives stand before each source
// line's code; without what only the debugger reads, that assembly is the
// text a compilation without -g writes.

#include <string>
#include <string_view>
#include <vector>

namespace Explorer {

struct AssemblyLine {
    std::string text;
    int sourceLine = 0;  // 0: no source line
};

// Each line of `debug` but those only the debugger reads (.loc, .file and
// .cfi directives, the DWARF sections, and the local labels only they refer
// to), with the line of the last .loc before it; a line outside a function's
// code has no source line. An assembly without debug lines comes out as it
// is, every line untied.
std::vector<AssemblyLine> assemblyLines(std::string_view debug);

} // namespace Explorer
