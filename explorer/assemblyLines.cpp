#include "explorer/assemblyLines.h"

#include <algorithm>
#include <cstdlib>

namespace Explorer {
namespace {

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
    const std::size_t at = line.find(".loc");
    std::string rest(line.substr(at + 4));
    char* end = nullptr;
    std::strtol(rest.c_str(), &end, 10);  // the file number
    return static_cast<int>(std::strtol(end, nullptr, 10));
}

} // namespace

std::vector<AssemblyLine> mapAssemblyLines(std::string_view assembly) {
    std::vector<AssemblyLine> lines;
    int sourceLine = 0;
    bool inDebugSection = false;
    while (!assembly.empty()) {
        const std::size_t end = assembly.find('\n');
        const std::string_view line = assembly.substr(0, end);
        assembly.remove_prefix(end == std::string_view::npos ? assembly.size() : end + 1);
        const std::string_view directive = directiveOf(line);
        const std::string_view section = sectionSwitch(line, directive);
        if (!section.empty()) {
            inDebugSection = startsWith(section, ".debug_");
        }
        if (inDebugSection || directive == ".file") {
            continue;
        }
        if (directive == ".loc") {
            sourceLine = locLine(line);
            continue;
        }
        lines.push_back({std::string(line), sourceLine});
    }
    return lines;
}

} // namespace Explorer
