/*
 * Builds the list of completion items for a position, without filtering by what has been typed.
 * Reserved words come first and need no analysis; names from the program follow once the document
 * has had an index. That index may belong to an earlier text than the position does, because
 * Document keeps the last one it got when a later text gives none.
 */
#include "lsp/completion.h"

#include "lsp/vocabulary.h"

#include <string_view>

namespace lsp {
namespace {

// The protocol's numbers for the kinds of completion item.
constexpr int ITEM_FUNCTION = 3;
constexpr int ITEM_VARIABLE = 6;
constexpr int ITEM_KEYWORD = 14;
constexpr int ITEM_TYPE = 25;

Json item(std::string_view label, int kind, const std::string& detail) {
    return {{"label", label}, {"kind", kind}, {"detail", detail}};
}

Json reservedWordItem(const ReservedWord& reserved) {
    switch (reserved.category) {
    case ReservedWord::Category::TypeName: return item(reserved.word, ITEM_TYPE, "type");
    case ReservedWord::Category::BuiltIn:
        return item(reserved.word, ITEM_KEYWORD, "built-in statement");
    default: return item(reserved.word, ITEM_KEYWORD, "keyword");
    }
}

// A parameter counts from anywhere in its function. Another name on the cursor's own line has to
// end before it: with lastColumn 6 it is offered from column 7 on.
bool declaredBefore(const Declaration& declared, int line, int column) {
    return declared.kind == Declaration::Kind::Parameter || declared.range.line < line ||
           (declared.range.line == line && declared.range.lastColumn < column);
}

} // namespace

Json completion(const Document& document, const Position& position, PositionEncoding encoding) {
    Json items = Json::array();
    for (const ReservedWord& reserved : RESERVED_WORDS) {
        items.push_back(reservedWordItem(reserved));
    }
    const ProgramIndex* index = document.latestIndex();
    if (!index) {
        return items;
    }
    const auto place = document.placeOf(position, encoding);
    // placeOf counts lines and columns from 1, so 0 marks a position outside the text.
    const int line = place ? place->first : 0;
    const int column = place ? place->second : 0;
    const int scope = index->functionAt(line);
    const auto& declarations = index->declarations();
    // Counts by index because signature takes the declaration's number.
    for (int i = 0; i < static_cast<int>(declarations.size()); ++i) {
        const Declaration& declared = declarations[static_cast<std::size_t>(i)];
        // Nothing calls main: the program starts there.
        if (declared.kind == Declaration::Kind::Function && declared.name != "main") {
            items.push_back(item(declared.name, ITEM_FUNCTION, index->signature(i)));
        } else if (declared.kind != Declaration::Kind::Function && declared.function == scope &&
                   declaredBefore(declared, line, column)) {
            items.push_back(item(declared.name, ITEM_VARIABLE, index->signature(i)));
        }
    }
    return items;
}

} // namespace lsp
