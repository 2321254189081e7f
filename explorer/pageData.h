#pragma once

// The data of the explorer page, as the JSON its script reads: the source
// lines, the diagnostics at their lines, the tree, and per view (without and
// with -O) the IR of each function with its picture, and the assembly.

#include "explorer/compilationRecord.h"
#include "explorer/graphLayout.h"

#include <string>
#include <vector>

namespace Explorer {

struct PageView {
    std::string title;
    // A compilation with debug lines, which tie the assembly's lines to
    // source lines (the page shows the assembly without them).
    const CompilationRecord* record;
    // One per function of the record's program; a picture may be a note.
    std::vector<Picture> pictures;
};

struct PageContent {
    std::string file;
    std::string source;
    std::string diagnostics;
    const TreeRecord* tree;  // null when the program did not get that far
    std::vector<PageView> views;
    int initialView = 0;
};

// The page's JSON: ASCII-safe inside a <script> element.
std::string pageJson(const PageContent& content);

} // namespace Explorer
