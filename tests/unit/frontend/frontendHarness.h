#pragma once

// Runs the scanner and the parser over source text held in a string, and
// renders what they produce in a compact form that tables of cases can
// spell out.

#include "shared/ast/node.h"

#include <memory>
#include <string>

namespace frontendHarness {

// The name diagnostics give the source; every run uses it.
inline const char* const SOURCE_NAME = "test.vn";

// Tokens as "NAME@line" or "NAME(value)@line", separated by spaces and ended
// by "EOF@line"; the same tokens' ranges as "line:first-last"; and what the
// scanner reported meanwhile.
struct Scan {
    std::string tokens;
    std::string diagnostics;
    std::string ranges;
};
Scan scan(const std::string& source);

struct Parse {
    int result = -1;
    std::string diagnostics;
    std::unique_ptr<Node> tree;
};
// A fresh parse: no lexer position, no queued symbols and no tree carried
// over from an earlier one. The symbol table is shared by every parse of the
// process, so tables of cases give their functions distinct names.
Parse parse(const std::string& source);

// "Kind:value(child child ...)", the value and the parentheses only where
// there is something to show.
std::string shape(const Node* node);
// "Kind@line" for the node and its whole subtree, in pre-order.
std::string lines(const Node* node);
// "line:first-last" of a range.
std::string rangeText(const SourceRange& range);
// "Kind@line:first-last" for the node's range and its subtree's, in pre-order.
std::string ranges(const Node* node);

// The statements of the only function of a parsed program, as shapes.
std::string statementShapes(const Node* program);

// A function name no other case of the process uses.
std::string uniqueFunctionName();

} // namespace frontendHarness
