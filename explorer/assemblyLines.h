#pragma once

// The assembly as the page shows it: the text --asm-dump writes, each line
// tied to a source line. The lines come from a second compilation with
// debug lines on (-g), whose `.loc 1 <line>` directives stand before each
// source line's code: a line of the plain assembly takes the source line of
// the same line in the debug assembly.

#include <string>
#include <string_view>
#include <vector>

namespace Explorer {

struct AssemblyLine {
    std::string text;
    int sourceLine = 0;  // 0: no source line
};

// Each line of `plain`, with the line of the last .loc before the same line
// of `debug`. Lines that only the debugger reads (.loc, .file and .cfi
// directives, the DWARF sections, and the labels they refer to) are passed
// over in `debug`; a plain line not found there has no source line, nor has
// one outside a function's code.
std::vector<AssemblyLine> mapAssemblyLines(std::string_view plain, std::string_view debug);

} // namespace Explorer
