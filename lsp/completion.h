#pragma once

// Completion: the keywords, the type names, the names of the function in
// scope at the position that are declared before it, and every function
// but main, with its signature.

#include "lsp/document.h"
#include "lsp/protocol.h"

namespace lsp {

Json completion(const Document& document, const Position& position, PositionEncoding encoding);

} // namespace lsp
