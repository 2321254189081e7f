/*
 * Turns assembly with debug directives into the lines to show, each paired with a source line
 * number. One pass marks the lines in debug sections, the next collects the local labels named
 * there, and the last drops what only the debugger reads while carrying the latest .loc number
 * forward. The labels must be complete before that last pass, since a definition may stand ahead
 * of the debug section naming it. The passes share views into the caller's text; only the result
 * owns copies.
 */
#include "explorer/assemblyLines.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

namespace Explorer {
namespace {

// The views exclude the newline, and a final newline adds no extra line: "a\n\nb\n" gives "a", an
// empty view and "b".
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// The first word of a line if it starts with a dot, so "  .loc 1 7" gives ".loc". A local label
// such as ".L3:" comes back too, but equals none of the names the callers compare with.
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
    // With nothing after the directive the search gives npos; the minimum keeps remove_prefix
    // within the view, as going past its end is undefined.
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    return rest.substr(0, rest.find_first_of(", \t"));
}

// `.loc <file> <line> [<column>] ...`
int locLine(std::string_view line) {
    // strtol needs terminated text, which a view does not promise, hence the copy. The first call
    // leaves `end` behind the file number, so for ".loc 1 42 5" the second returns 42.
    const std::string rest(line.substr(line.find(".loc") + 4));
    char* end = nullptr;
    std::strtol(rest.c_str(), &end, 10);  // the file number
    return static_cast<int>(std::strtol(end, nullptr, 10));
}

// Whether a line belongs to a DWARF section, line by line.
std::vector<bool> inDebugSections(const std::vector<std::string_view>& lines) {
    std::vector<bool> inDebug;
    bool inDebugSection = false;
    for (std::string_view line : lines) {
        const std::string_view section = sectionSwitch(line, directiveOf(line));
        if (!section.empty()) {
            // The state holds until the next section switch, and the switching line already counts
            // as part of its new section.
            inDebugSection = startsWith(section, ".debug_");
        }
        inDebug.push_back(inDebugSection);
    }
    return inDebug;
}

// The local labels (.L...) that the DWARF sections name: the ends of the
// code and of each function, which only -g defines.
std::set<std::string_view> labelsTheDebuggerReads(const std::vector<std::string_view>& lines,
                                                  const std::vector<bool>& inDebug) {
    std::set<std::string_view> labels;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Lines outside the debug sections start at npos and are skipped. A line can name several
        // labels: ".long .Lend-.Lstart" yields both, as each name stops at the first character
        // that is not alphanumeric or an underscore.
        for (std::size_t at = inDebug[i] ? line.find(".L") : std::string_view::npos;
             at != std::string_view::npos; at = line.find(".L", at + 2)) {
            std::size_t end = at + 2;
            while (end < line.size() &&
                   (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')) {
                ++end;
            }
            labels.insert(line.substr(at, end - at));
        }
    }
    return labels;
}

bool definesOneOf(std::string_view line, const std::set<std::string_view>& labels) {
    return !line.empty() && line.back() == ':' &&
           labels.count(line.substr(0, line.size() - 1)) > 0;
}

} // namespace

// A function's code starts with its .loc; what stands between functions and
// in the data sections has none.
std::vector<AssemblyLine> assemblyLines(std::string_view debug) {
    const std::vector<std::string_view> all = linesOf(debug);
    const std::vector<bool> inDebug = inDebugSections(all);
    const std::set<std::string_view> debuggerLabels = labelsTheDebuggerReads(all, inDebug);
    std::vector<AssemblyLine> lines;
    int sourceLine = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string_view line = all[i];
        const std::string_view directive = directiveOf(line);
        // This reset comes before the filter below, so that a .cfi_startproc line still clears the
        // number although it is dropped itself.
        if (!sectionSwitch(line, directive).empty() || directive == ".cfi_startproc" ||
            directive == ".cfi_endproc" || directive == ".type") {
            sourceLine = 0;
        }
        if (directive == ".loc") {
            sourceLine = locLine(line);
            continue;
        }
        if (inDebug[i] || directive == ".file" || startsWith(directive, ".cfi_") ||
            definesOneOf(line, debuggerLabels)) {
            continue;
        }
        lines.push_back({std::string(line), sourceLine});
    }
    return lines;
}

} // namespace Explorer
