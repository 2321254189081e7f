#pragma once

// The requests that read what a document's names are: hover, definition,
// references and the outline. Each takes the document and the request's
// position, and gives the result member of the response.

#include "lsp/document.h"
#include "lsp/protocol.h"

namespace lsp {

// The name at a position in the document's current version, if it parsed.
const NameOccurrence* nameAt(const Document& document, const Position& position,
                             PositionEncoding encoding);

Json hover(const Document& document, const Position& position, PositionEncoding encoding);
Json definition(const Document& document, const Position& position, PositionEncoding encoding);
Json references(const Document& document, const Position& position, bool withDeclaration,
                PositionEncoding encoding);
Json documentSymbols(const Document& document, PositionEncoding encoding);

} // namespace lsp
