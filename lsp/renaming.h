#pragma once

// Renaming a function, parameter, variable or array everywhere it is
// written, and the check before it of whether the name at a place can be
// renamed at all.

#include "lsp/document.h"
#include "lsp/protocol.h"

namespace lsp {

// The name's range and text, or RequestFailed saying why it cannot be
// renamed (a keyword, a type name, a built-in, main); null where no name is.
Json prepareRename(const Document& document, const Position& position,
                   PositionEncoding encoding);
// A workspace edit; RequestFailed if the new name is not one the program
// could declare there.
Json rename(const Document& document, const Position& position, const std::string& newName,
            PositionEncoding encoding);

} // namespace lsp
