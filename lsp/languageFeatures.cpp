/*
 * Turns what a document's program index knows into the JSON results an editor shows. The hover,
 * definition and references requests first use nameAt to find the name occurrence under the
 * cursor, then follow the declaration number it carries back into the same index. They need the
 * current version to have parsed, and otherwise give null or an empty array. The outline reads the
 * latest index that could be built instead, so it may describe an older text than the one its
 * positions are converted against.
 */
#include "lsp/languageFeatures.h"

#include <algorithm>

namespace lsp {
namespace {

// The protocol's numbers for the kinds of symbol shown.
constexpr int SYMBOL_FUNCTION = 12;
constexpr int SYMBOL_VARIABLE = 13;
constexpr int SYMBOL_ARRAY = 18;

Json location(const Document& document, const SourceRange& range, PositionEncoding encoding) {
    return {{"uri", document.uri()}, {"range", document.rangeOf(range, encoding)}};
}

std::string hoverText(const ProgramIndex& index, int number) {
    const Declaration& declared = index.declaration(number);
    std::string text = "```vorn\n" + index.signature(number) + "\n```\n";
    if (declared.kind == Declaration::Kind::Function) {
        return text + "Function declared at line " + std::to_string(declared.range.line) + ".";
    }
    // Functions must have returned by now: their own function number is -1, which is no index into
    // the declarations.
    const std::string& function = index.declaration(declared.function).name;
    const std::string declaredAt = ", declared at line " + std::to_string(declared.range.line) + ".";
    switch (declared.kind) {
    case Declaration::Kind::Parameter: return text + "Parameter of `" + function + "`" + declaredAt;
    case Declaration::Kind::Array: {
        // A length that is not positive is left out, giving "Array of int elements".
        const std::string length =
            declared.arrayLength > 0 ? std::to_string(declared.arrayLength) + " " : "";
        return text + "Array of " + length + "`" + declared.type + "` elements in `" + function +
               "`" + declaredAt;
    }
    default: return text + "Variable in `" + function + "`" + declaredAt;
    }
}

int symbolKind(Declaration::Kind kind) {
    switch (kind) {
    case Declaration::Kind::Function: return SYMBOL_FUNCTION;
    case Declaration::Kind::Array: return SYMBOL_ARRAY;
    default: return SYMBOL_VARIABLE;
    }
}

// A function's whole text: from its first line's first word to its
// closing brace.
Json functionRange(const Document& document, const Declaration& function,
                   PositionEncoding encoding) {
    const int firstLine = std::clamp(function.firstLine, 1, document.lines().lineCount());
    const std::string_view text = document.lines().lineText(firstLine - 1);
    // On a blank line the search gives npos, which the minimum turns into the line's length.
    const std::size_t indent = std::min(text.find_first_not_of(" \t"), text.size());
    // Compiler columns count from 1, so an indent of 4 bytes starts the range at column 5. When a
    // closing brace was found, lastColumn is already one past it, as the protocol's exclusive end
    // needs.
    return {{"start", document.positionOf(firstLine, static_cast<int>(indent) + 1, encoding)},
            {"end", document.positionOf(function.lastLine, function.lastColumn, encoding)}};
}

// Both ranges cover just the name; documentSymbols later widens the one of a function, since the
// protocol wants selectionRange to lie within range.
Json symbolOf(const Document& document, const ProgramIndex& index, int number,
              PositionEncoding encoding) {
    const Declaration& declared = index.declaration(number);
    const Json name = document.rangeOf(declared.range, encoding);
    Json symbol = {{"name", declared.name},
                   {"detail", index.signature(number)},
                   {"kind", symbolKind(declared.kind)},
                   {"range", name},
                   {"selectionRange", name}};
    if (declared.kind == Declaration::Kind::Parameter) {
        symbol["detail"] = "parameter " + index.signature(number);
    }
    return symbol;
}

} // namespace

// The result points into the document's current index, so it must not be kept across a new
// analysis. Callers rely on a non-null result to mean that index() is non-null too.
const NameOccurrence* nameAt(const Document& document, const Position& position,
                             PositionEncoding encoding) {
    const ProgramIndex* index = document.index();
    const auto place = document.placeOf(position, encoding);
    if (!index || !place) {
        return nullptr;
    }
    return index->occurrenceAt(place->first, place->second);
}

Json hover(const Document& document, const Position& position, PositionEncoding encoding) {
    const NameOccurrence* name = nameAt(document, position, encoding);
    if (!name) {
        return nullptr;
    }
    return {{"contents",
             {{"kind", "markdown"}, {"value", hoverText(*document.index(), name->declaration)}}},
            {"range", document.rangeOf(name->range, encoding)}};
}

Json definition(const Document& document, const Position& position, PositionEncoding encoding) {
    const NameOccurrence* name = nameAt(document, position, encoding);
    if (!name) {
        return nullptr;
    }
    return location(document, document.index()->declaration(name->declaration).range, encoding);
}

Json references(const Document& document, const Position& position, bool withDeclaration,
                PositionEncoding encoding) {
    Json found = Json::array();
    const NameOccurrence* name = nameAt(document, position, encoding);
    if (!name) {
        return found;
    }
    for (const SourceRange& range :
         document.index()->occurrencesOf(name->declaration, withDeclaration)) {
        found.push_back(location(document, range, encoding));
    }
    return found;
}

// Functions in source order, each holding its parameters and locals.
Json documentSymbols(const Document& document, PositionEncoding encoding) {
    Json symbols = Json::array();
    const ProgramIndex* index = document.latestIndex();
    if (!index) {
        return symbols;
    }
    const auto& declarations = index->declarations();
    for (int i = 0; i < static_cast<int>(declarations.size()); ++i) {
        const Declaration& declared = declarations[static_cast<std::size_t>(i)];
        // The index lists a function before its parameters and locals, so any other declaration
        // belongs to the function added last.
        if (declared.kind == Declaration::Kind::Function) {
            Json function = symbolOf(document, *index, i, encoding);
            function["range"] = functionRange(document, declared, encoding);
            function["children"] = Json::array();
            symbols.push_back(std::move(function));
        } else if (!symbols.empty()) {
            symbols.back()["children"].push_back(symbolOf(document, *index, i, encoding));
        }
    }
    return symbols;
}

} // namespace lsp
