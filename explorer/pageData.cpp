/*
 * Serialises the page's content into one JSON object by appending to a single string, which each
 * helper extends with its own part. The source, diagnostics and tree parts end with their own
 * comma, so pageJson must let another member follow them. Program text goes through appendText,
 * which makes arbitrary bytes presentable before quoting them, while titles, notes, pictures and
 * the tree's strings are quoted directly. Functions and their pictures are matched by index alone.
 */
#include "explorer/pageData.h"

#include "explorer/assemblyLines.h"
#include "explorer/displayText.h"
#include "explorer/jsonText.h"

#include <cstdlib>
#include <set>
#include <string_view>

namespace Explorer {
namespace {

// Calls `each` with every line of `text`, without its newline.
template <typename Each>
void forEachLine(std::string_view text, Each each) {
    // A final newline ends the last line rather than starting an empty one: "a\n\nb\n" gives "a",
    // "" and "b". Empty text gives no line at all.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        each(text.substr(0, end));
        // Without the test for npos, end + 1 would wrap to 0 on a last line that has no newline,
        // and the loop would not end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

// A diagnostic names its line as "... at line N..."; others have line 0.
int diagnosticLine(std::string_view message) {
    constexpr std::string_view marker = " at line ";
    const std::size_t at = message.find(marker);
    if (at == std::string_view::npos) {
        return 0;
    }
    return std::atoi(std::string(message.substr(at + marker.size())).c_str());
}

void appendText(std::string& out, std::string_view text) {
    // displayText has to run first: it turns byte 01 into \x01, whose backslash the JSON quoting
    // then doubles, so that the script reads back the four visible characters.
    appendJsonString(out, displayText(text));
}

void appendSource(std::string& out, const std::string& source) {
    out += "\"source\":[";
    bool first = true;
    forEachLine(source, [&](std::string_view line) {
        out += first ? "" : ",";
        first = false;
        appendText(out, line);
    });
    out += "],\n";
}

// Each message once, in the order first printed.
void appendDiagnostics(std::string& out, const std::string& diagnostics) {
    out += "\"diagnostics\":[";
    // The views point into diagnostics, which outlives the set.
    std::set<std::string_view> seen;
    forEachLine(diagnostics, [&](std::string_view message) {
        if (!seen.insert(message).second) {
            return;
        }
        // The message is already in the set here, so the size is 1 for the first one written and
        // larger for those after it.
        out += seen.size() > 1 ? "," : "";
        out += '[' + std::to_string(diagnosticLine(message)) + ',';
        appendText(out, message);
        out += ']';
    });
    out += "],\n";
}

void appendStrings(std::string& out, const std::vector<std::string>& texts) {
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out += i ? "," : "";
        appendJsonString(out, texts[i]);
    }
    out += ']';
}

// nodes: [kind, type, line, parent, value] with indices into kinds and types.
void appendTree(std::string& out, const TreeRecord* tree) {
    out += "\"tree\":";
    if (!tree) {
        out += "null,\n";
        return;
    }
    out += "{\"kinds\":";
    appendStrings(out, tree->kinds);
    out += ",\"types\":";
    appendStrings(out, tree->types);
    out += ",\"nodes\":[";
    for (std::size_t i = 0; i < tree->nodes.size(); ++i) {
        const TreeRecord::Entry& node = tree->nodes[i];
        out += i ? ",\n[" : "\n[";
        out += std::to_string(node.kind) + ',' + std::to_string(node.type) + ',' +
               std::to_string(node.line) + ',' + std::to_string(node.parent) + ',';
        appendJsonString(out, node.value);
        out += ']';
    }
    out += "]},\n";
}

// blocks: [number, [[text, line], ...]]
void appendFunction(std::string& out, const IRFunction& function, const Picture& picture) {
    out += "{\"name\":";
    appendText(out, function.getName());
    out += ",\"blocks\":[";
    const auto& blocks = function.getBlocks();
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        out += b ? ",[" : "[";
        // The block's own number is written, not its index b in the list.
        out += std::to_string(blocks[b].getNumber()) + ",[";
        const auto& instructions = blocks[b].getInstructions();
        for (std::size_t i = 0; i < instructions.size(); ++i) {
            out += i ? ",[" : "[";
            appendText(out, blocks[b].instructionText(instructions[i]));
            out += ',' + std::to_string(instructions[i].line) + ']';
        }
        out += "]]";
    }
    out += "],\"svg\":";
    appendJsonString(out, picture.svg);
    out += ",\"note\":";
    appendJsonString(out, picture.note);
    out += '}';
}

// assembly: {"text": [...], "line": [...]}
void appendAssembly(std::string& out, const std::string& assembly) {
    const std::vector<AssemblyLine> lines = assemblyLines(assembly);
    out += "\"assembly\":{\"text\":[";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += i ? "," : "";
        appendText(out, lines[i].text);
    }
    out += "],\"line\":[";
    // Runs parallel to the text array: entry i is the source line of text i, so both loops must
    // cover the same lines.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += (i ? "," : "") + std::to_string(lines[i].sourceLine);
    }
    out += "]}";
}

void appendView(std::string& out, const PageView& view) {
    const CompilationRecord& record = *view.record;
    out += "{\"title\":";
    appendJsonString(out, view.title);
    out += ",\"note\":";
    appendJsonString(out, record.lowered ? "" : "No IR and no assembly: the program has errors.");
    out += ",\"functions\":[";
    const auto& functions = record.program.getFunctions();
    for (std::size_t f = 0; f < functions.size(); ++f) {
        out += f ? ",\n" : "\n";
        // The access is unchecked: view.pictures must already hold an entry for every function of
        // the program, in the same order.
        appendFunction(out, functions[f], view.pictures[f]);
    }
    out += "],\n";
    appendAssembly(out, record.assembled ? record.assembly : std::string());
    out += '}';
}

} // namespace

std::string pageJson(const PageContent& content) {
    std::string out = "{\"file\":";
    appendText(out, content.file);
    out += ",\n";
    appendSource(out, content.source);
    appendDiagnostics(out, content.diagnostics);
    appendTree(out, content.tree);
    out += "\"initialView\":" + std::to_string(content.initialView) + ",\n\"views\":[";
    for (std::size_t v = 0; v < content.views.size(); ++v) {
        out += v ? ",\n" : "\n";
        appendView(out, content.views[v]);
    }
    out += "]}";
    return out;
}

} // namespace Explorer
