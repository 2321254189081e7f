#include "explorer/cfgDot.h"

#include "explorer/displayText.h"
#include "shared/vornir-cfg/ir-program.h"

#include <ostream>
#include <string>
#include <string_view>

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

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool endsInConditionalJump(const IRBasicBlock& block) {
    const auto& instructions = block.getInstructions();
    if (instructions.empty()) {
        return false;
    }
    const std::string& last = instructions.back().getText();
    return startsWith(last, "if ") && last.find("goto B") != std::string::npos;
}

// The number on the first line, then each instruction on a line of its own,
// every line aligned left.
void writeBlockNode(const IRBasicBlock& block, const std::string& prefix, std::ostream& out) {
    out << "    " << prefix << 'B' << block.getNumber() << " [label=<<B>B" << block.getNumber()
        << "</B><BR ALIGN=\"LEFT\"/>";
    for (const IRInstruction& instruction : block.getInstructions()) {
        out << labelText(instruction.getText()) << "<BR ALIGN=\"LEFT\"/>";
    }
    out << ">];\n";
}

// A conditional jump's target is its first successor and the next block its
// second; both are one edge when they are the same block.
void writeBlockEdges(const IRBasicBlock& block, const std::string& prefix, std::ostream& out) {
    const auto& successors = block.getSuccessors();
    const bool conditional = endsInConditionalJump(block);
    for (std::size_t i = 0; i < successors.size(); ++i) {
        out << "    " << prefix << 'B' << block.getNumber() << " -> " << prefix << 'B'
            << successors[i];
        if (conditional && successors.size() == 1) {
            out << " [label=\"taken, not taken\"]";
        } else if (conditional && i == 0) {
            out << " [label=\"taken\" color=\"#1a7f37\" fontcolor=\"#1a7f37\"]";
        } else if (conditional) {
            out << " [label=\"not taken\" style=dashed color=\"#b35900\" fontcolor=\"#b35900\"]";
        }
        out << ";\n";
    }
}

// Blocks in list order, so the entry block comes first.
void writeFunctionBody(const IRFunction& function, const std::string& prefix, std::ostream& out) {
    for (const IRBasicBlock& block : function.getBlocks()) {
        writeBlockNode(block, prefix, out);
    }
    for (const IRBasicBlock& block : function.getBlocks()) {
        writeBlockEdges(block, prefix, out);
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
