#pragma once

// Runs the real front end and the analyser over source text, with the error
// channel's reports collected instead of printed: for checks that need what
// the parser gives the tree (lines, ranges, the shape of real statements).

#include "shared/ast/node.h"
#include "shared/error/diagnostic.h"

#include <string>
#include <vector>

namespace sourceAnalysis {

// "Kind line:first-last: message".
std::string reportText(const Diagnostic& diagnostic);

struct Analysis {
    // The analysed tree, owned by the front end until the next analysis.
    const Node* tree = nullptr;
    std::vector<std::string> errors;
};

// Parses and analyses `source` afresh; the tree is null when the parse failed.
Analysis analyzeSource(const std::string& source);

} // namespace sourceAnalysis
