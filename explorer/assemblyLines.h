#pragma once

// The assembly as the page shows it. The page's compilations write debug
// lines (-g): a `.loc 1 <line>` directive before each source line's code.
// The page shows the text --asm-dump writes, each line tied to the source
// line of the last .loc before it.

#include <string>
#include <string_view>
#include <vector>

namespace Explorer {

struct AssemblyLine {
    std::string text;
    int sourceLine = 0;  // 0: no source line (before the first .loc)
};

// Leaves out the .file and .loc directives and the DWARF sections.
std::vector<AssemblyLine> mapAssemblyLines(std::string_view assembly);

} // namespace Explorer
