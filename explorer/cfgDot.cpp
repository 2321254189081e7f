#include "explorer/cfgDot.h"

#include "explorer/displayText.h"
#include "shared/vornir-cfg/block-exits.h"
#include "shared/vornir-cfg/ir-program.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Explorer {
namespace {

// Text inside an HTML-like label: XML's special characters as entities, and
// a backslash doubled, since Graphviz reads \N, \G and \\ there too (even
// written as an entity).
std::string labelText(std::string_view text) {
    std::string out;
    for (char c : displayText(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\\': out += "\\\\"; break;
        default: out += c; break;
        }
    }
    return out;
}

// A double-quoted DOT string.
std::string quotedId(std::string_view text) {
    std::string out = "\"";
    for (char c : displayText(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + '"';
}

// The number on the first line, then each instruction on a line of its own,
// every line aligned left.
void writeBlockNode(const IRBasicBlock& block, const std::string& prefix, std::ostream& out) {
    out << "    " << prefix << 'B' << block.getNumber() << " [label=<<B>B" << block.getNumber()
        << "</B><BR ALIGN=\"LEFT\"/>";
    for (const IRInstruction& instruction : block.getInstructions()) {
        out << labelText(block.instructionText(instruction)) << "<BR ALIGN=\"LEFT\"/>";
    }
    out << ">];\n";
}

// A conditional jump's target is "taken" and the next block after one
// "not taken"; a block reached both ways is one edge with both labels.
std::string_view edgeAttributes(const BlockExit& exit, bool conditional) {
    if (exit.taken && exit.fallsThrough) {
        return " [label=\"taken, not taken\"]";
    }
    if (exit.taken) {
        return " [label=\"taken\" color=\"#1a7f37\" fontcolor=\"#1a7f37\"]";
    }
    if (exit.fallsThrough && conditional) {
        return " [label=\"not taken\" style=dashed color=\"#b35900\" fontcolor=\"#b35900\"]";
    }
    return "";
}

void writeBlockEdges(const IRBasicBlock& block, std::optional<int> next, const std::string& prefix,
                     std::ostream& out) {
    const std::vector<BlockExit> exits = blockExits(block, next);
    const bool conditional =
        std::any_of(exits.begin(), exits.end(), [](const BlockExit& exit) { return exit.taken; });
    for (const BlockExit& exit : exits) {
        out << "    " << prefix << 'B' << block.getNumber() << " -> " << prefix << 'B'
            << exit.target << edgeAttributes(exit, conditional) << ";\n";
    }
}

// Blocks in list order, so the entry block comes first.
void writeFunctionBody(const IRFunction& function, const std::string& prefix, std::ostream& out) {
    for (const IRBasicBlock& block : function.getBlocks()) {
        writeBlockNode(block, prefix, out);
    }
    const auto& blocks = function.getBlocks();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::optional<int> next =
            i + 1 < blocks.size() ? std::optional<int>(blocks[i + 1].getNumber()) : std::nullopt;
        writeBlockEdges(blocks[i], next, prefix, out);
    }
}

void writeDefaults(std::ostream& out) {
    out << "  node [shape=box fontname=\"monospace\" fontsize=10 margin=\"0.12,0.06\"];\n"
        << "  edge [fontname=\"sans-serif\" fontsize=9];\n";
}

} // namespace

void writeProgramDot(const IRProgram& program, std::ostream& out) {
    out << "digraph cfg {\n";
    writeDefaults(out);
    const auto& functions = program.getFunctions();
    for (std::size_t i = 0; i < functions.size(); ++i) {
        out << "  subgraph cluster_" << i << " {\n"
            << "    label=" << quotedId(functions[i].getName()) << ";\n";
        writeFunctionBody(functions[i], 'f' + std::to_string(i) + '_', out);
        out << "  }\n";
    }
    out << "}\n";
}

void writeFunctionDot(const IRFunction& function, std::ostream& out) {
    out << "digraph " << quotedId(function.getName()) << " {\n";
    writeDefaults(out);
    writeFunctionBody(function, "", out);
    out << "}\n";
}

} // namespace Explorer
