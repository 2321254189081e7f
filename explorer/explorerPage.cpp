/*
 * Builds the explorer page by compiling one source text twice and placing both results, as JSON,
 * in the HTML template. writeExplorerPage reads the file once, so both compilations get the same
 * text. drawViews then fills in the pictures, and pageJson may run only after it, since it expects
 * a picture for each function. The two records live in writeExplorerPage's locals and the page
 * content merely points at them, so they must outlast it.
 */
#include "explorer/explorerPage.h"

#include "explorer/cfgDot.h"
#include "explorer/compilationRecord.h"
#include "explorer/graphLayout.h"
#include "explorer/pageData.h"
#include "explorer/pageTemplate.h"

#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string_view>

namespace Explorer {
namespace {

// Larger graphs take dot long to lay out and are too dense to read; their
// functions show the IR and a note instead.
constexpr std::size_t MAX_DRAWN_BLOCKS = 200;
constexpr std::size_t MAX_DRAWN_INSTRUCTIONS = 2000;

std::size_t instructionCount(const IRFunction& function) {
    std::size_t count = 0;
    for (const IRBasicBlock& block : function.getBlocks()) {
        count += block.getInstructions().size();
    }
    return count;
}

// Returns an empty string when the function is to be drawn, which drawViews tests. Both limits are
// inclusive: 200 blocks with 2000 instructions are drawn, while 201 blocks are too many even with
// few instructions.
std::string tooLargeNote(const IRFunction& function) {
    const std::size_t blocks = function.getBlocks().size();
    const std::size_t instructions = instructionCount(function);
    if (blocks <= MAX_DRAWN_BLOCKS && instructions <= MAX_DRAWN_INSTRUCTIONS) {
        return "";
    }
    return "No picture: " + std::to_string(blocks) + " blocks and " +
           std::to_string(instructions) + " instructions are more than the page draws (" +
           std::to_string(MAX_DRAWN_BLOCKS) + " blocks or " +
           std::to_string(MAX_DRAWN_INSTRUCTIONS) + " instructions).";
}

// Every function of every view, laid out in one go; a function that both
// views have alike (most small ones) is laid out once.
void drawViews(std::vector<PageView>& views) {
    std::vector<std::string> graphs;
    std::map<std::string, std::size_t> graphIndex;
    // drawnAs[v][f] is the index in graphs of the DOT text of function f, or SIZE_MAX when it is
    // not drawn. If two views share their first function but differ in the second, graphs holds
    // three texts and drawnAs is {0, 1} and {0, 2}.
    std::vector<std::vector<std::size_t>> drawnAs(views.size());
    for (std::size_t v = 0; v < views.size(); ++v) {
        for (const IRFunction& function : views[v].record->program.getFunctions()) {
            std::string note = tooLargeNote(function);
            // Added before the size test, so that pictures keeps the same indices as the program's
            // functions, including those left with a note.
            views[v].pictures.push_back({"", note});
            if (!note.empty()) {
                drawnAs[v].push_back(SIZE_MAX);
                continue;
            }
            std::ostringstream dot;
            writeFunctionDot(function, dot);
            // When the text is already known, emplace leaves the map alone and at->second is the
            // earlier index.
            const auto [at, added] = graphIndex.emplace(dot.str(), graphs.size());
            if (added) {
                graphs.push_back(at->first);
            }
            drawnAs[v].push_back(at->second);
        }
    }
    const std::vector<Picture> pictures = layOutGraphs(graphs);
    for (std::size_t v = 0; v < views.size(); ++v) {
        for (std::size_t f = 0; f < drawnAs[v].size(); ++f) {
            if (drawnAs[v][f] != SIZE_MAX) {
                views[v].pictures[f] = pictures[drawnAs[v][f]];
            }
        }
    }
}

// Expects the marker in the template; the JSON replaces its first occurrence and the rest is
// copied unchanged.
void writeFilledTemplate(const std::string& json, std::ostream& out) {
    const std::string_view page = PAGE_TEMPLATE;
    constexpr std::string_view marker = "@PAGE_DATA@";
    const std::size_t at = page.find(marker);
    out << page.substr(0, at) << json << page.substr(at + marker.size());
}

bool readSource(const std::filesystem::path& path, std::string& text) {
    std::ifstream input(path, std::ios::binary);
    std::ostringstream contents;
    if (input) {
        contents << input.rdbuf();
    }
    if (!input || input.bad()) {
        std::cerr << "Could not read " << path.string() << " for the explorer page.\n";
        return false;
    }
    text = contents.str();
    return true;
}

} // namespace

bool writeExplorerPage(const std::filesystem::path& source, bool optimizedFirst,
                       std::ostream& out) {
    std::string text;
    if (!readSource(source, text)) {
        return false;
    }
    const std::string path = source.string();
    const CompilationRecord plain = recordCompilation(text, path, {.optimize = false});
    const CompilationRecord optimized =
        recordCompilation(text, path, {.optimize = true, .recordTree = false});
    PageContent content;
    content.file = source.filename().string();
    content.source = text;
    // Both compilations may report the same message; pageJson lists equal ones once.
    content.diagnostics = plain.diagnostics + optimized.diagnostics;
    content.tree = plain.analysed ? &plain.tree : nullptr;
    content.views = {{"Default", &plain, {}}, {"-O", &optimized, {}}};
    content.initialView = optimizedFirst ? 1 : 0;
    drawViews(content.views);
    writeFilledTemplate(pageJson(content), out);
    return true;
}

} // namespace Explorer
