#include "explorer/assemblyLines.h"

#include <algorithm>
#include <cstdlib>

namespace Explorer {
namespace {

// How far the debug assembly may run ahead of the plain one with lines of
// its own (a label the DWARF sections refer to, say) between two shared ones.
constexpr std::size_t LOOKAHEAD = 64;

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

std::string_view directiveOf(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || line[start] != '.') {
        return {};
    }
    const std::size_t end = line.find_first_of(" \t", start);
    return line.substr(start, end == std::string_view::npos ? end : end - start);
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The section a section directive switches to, or empty for other lines.
std::string_view sectionSwitch(std::string_view line, std::string_view directive) {
    if (directive == ".text" || directive == ".data" || directive == ".bss") {
        return directive;
    }
    if (directive != ".section") {
        return {};
    }
    std::string_view rest = line.substr(line.find(".section") + 8);
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    return rest.substr(0, rest.find_first_of(", \t"));
}

// `.loc <file> <line> [<column>] ...`
int locLine(std::string_view line) {
    const std::string rest(line.substr(line.find(".loc") + 4));
    char* end = nullptr;
    std::strtol(rest.c_str(), &end, 10);  // the file number
    return static_cast<int>(std::strtol(end, nullptr, 10));
}

// The debug assembly's lines but its debugging directives and sections,
// each with its source line. A function's code starts with its .loc; what
// stands between functions and in the data sections has none.
std::vector<AssemblyLine> debugLines(std::string_view debug) {
    std::vector<AssemblyLine> lines;
    int sourceLine = 0;
    bool inDebugSection = false;
    for (std::string_view line : linesOf(debug)) {
        const std::string_view directive = directiveOf(line);
        const std::string_view section = sectionSwitch(line, directive);
        if (!section.empty()) {
            inDebugSection = startsWith(section, ".debug_");
            sourceLine = 0;
        }
        if (directive == ".cfi_startproc" || directive == ".cfi_endproc" ||
            directive == ".type") {
            sourceLine = 0;
        }
        if (directive == ".loc") {
            sourceLine = locLine(line);
            continue;
        }
        if (inDebugSection || directive == ".file" || startsWith(directive, ".cfi_")) {
            continue;
        }
        lines.push_back({std::string(line), sourceLine});
    }
    return lines;
}

} // namespace

std::vector<AssemblyLine> mapAssemblyLines(std::string_view plain, std::string_view debug) {
    const std::vector<AssemblyLine> debugged = debugLines(debug);
    std::vector<AssemblyLine> lines;
    std::size_t next = 0;
    for (std::string_view line : linesOf(plain)) {
        AssemblyLine mapped{std::string(line), 0};
        const std::size_t last = std::min(debugged.size(), next + LOOKAHEAD);
        for (std::size_t k = next; k < last; ++k) {
            if (debugged[k].text == line) {
                mapped.sourceLine = debugged[k].sourceLine;
                next = k + 1;
                break;
            }
        }
        lines.push_back(std::move(mapped));
    }
    return lines;
}

} // namespace Explorer
