/*
 * Checks a rename request and turns it into text edits, refusing with a RequestError that tells
 * the user why. Both entry points resolve the position through renamedName(), which throws for
 * reserved words, for the function main and where no declared name stands. rename() then tests the
 * new name with checkNewName() and only afterwards builds one edit per occurrence from the
 * document's index, so a refusal yields no partial edit.
 */
#include "lsp/renaming.h"

#include "lsp/languageFeatures.h"
#include "lsp/vocabulary.h"

#include <algorithm>
#include <cctype>

namespace lsp {
namespace {

bool isNameCharacter(char c) {
    // isalnum() is undefined for a negative argument, which a plain char holding a non-ASCII byte
    // can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The word of name characters around a position, for saying what stands
// there when it is not a declared name.
std::string wordAt(const Document& document, const Position& position,
                   PositionEncoding encoding) {
    const auto place = document.placeOf(position, encoding);
    if (!place) {
        return {};
    }
    const std::string_view line = document.lines().lineText(place->first - 1);
    // Columns are 1-based, offsets 0-based. In "int count;" column 6 is offset 5: first walks back
    // to 4 and last on to 9, giving "count". Between two characters that belong to no name both
    // stay put and the word is empty.
    std::size_t first = static_cast<std::size_t>(place->second - 1);
    std::size_t last = first;
    while (first > 0 && isNameCharacter(line[first - 1])) {
        --first;
    }
    while (last < line.size() && isNameCharacter(line[last])) {
        ++last;
    }
    return std::string(line.substr(first, last - first));
}

// Being noreturn lets callers go on without a return: the switch below needs no breaks, and
// renamedName() may dereference its pointer after the null branch.
[[noreturn]] void refuse(const std::string& message) {
    throw RequestError(ErrorCode::RequestFailed, message);
}

void refuseReservedWord(const std::string& word) {
    const ReservedWord* reserved = findReservedWord(word);
    if (!reserved) {
        return;
    }
    switch (reserved->category) {
    case ReservedWord::Category::Keyword: refuse("'" + word + "' is a keyword.");
    case ReservedWord::Category::TypeName: refuse("'" + word + "' is a type name.");
    case ReservedWord::Category::BuiltIn: refuse("'" + word + "' is built into the language.");
    }
}

// The program starts in main: under another name it would have no start.
void refuseEntryPoint(const Declaration& declared) {
    if (declared.kind == Declaration::Kind::Function && declared.name == "main") {
        refuse("'main' is where the program starts and keeps its name.");
    }
}

const NameOccurrence& renamedName(const Document& document, const Position& position,
                                  PositionEncoding encoding) {
    const NameOccurrence* name = nameAt(document, position, encoding);
    if (!name) {
        // Tried first because it gives the exact reason; it returns when the word is not reserved,
        // and the general message follows.
        refuseReservedWord(wordAt(document, position, encoding));
        refuse(document.index() ? "There is no declared name here."
                                : "The document does not parse; names are known again once "
                                  "its syntax errors are fixed.");
    }
    refuseEntryPoint(document.index()->declaration(name->declaration));
    return *name;
}

bool isName(const std::string& text) {
    return !text.empty() && !std::isdigit(static_cast<unsigned char>(text[0])) &&
           std::all_of(text.begin(), text.end(), isNameCharacter);
}

// Whether `name` is taken where `declared` lives: by another function for a
// function, and in the function's one flat scope (its own name, its
// parameters and locals) for any name.
bool isTaken(const ProgramIndex& index, int renamed, const std::string& name) {
    const Declaration& declared = index.declaration(renamed);
    // A function's scope is its own index. With add at 0 and its parameters a and b at 1 and 2,
    // renaming a to b gives scope 0, and entry 2 has function 0, so b is taken. Renaming add to b
    // is refused the same way.
    const int scope = declared.function >= 0 ? declared.function : renamed;
    for (int i = 0; i < static_cast<int>(index.declarations().size()); ++i) {
        const Declaration& other = index.declaration(i);
        if (i == renamed || other.name != name) {
            continue;
        }
        const bool sameScope = i == scope || other.function == scope;
        const bool bothFunctions = declared.kind == Declaration::Kind::Function &&
                                   other.kind == Declaration::Kind::Function;
        if (sameScope || bothFunctions) {
            return true;
        }
    }
    return false;
}

void checkNewName(const ProgramIndex& index, int renamed, const std::string& name) {
    if (!isName(name)) {
        refuse("'" + name + "' is not a name: letters, digits and '_', not starting with a "
               "digit.");
    }
    refuseReservedWord(name);
    // all_of() is true for an empty range, so the length test is what lets a bare "_t" through;
    // "_t12" is refused, "_tmp" is not.
    if (name.size() >= 3 && name.compare(0, 2, "_t") == 0 &&
        std::all_of(name.begin() + 2, name.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        refuse("'" + name + "' is reserved for compiler temporaries.");
    }
    if (index.declaration(renamed).kind == Declaration::Kind::Function &&
        name.compare(0, 5, "vorn_") == 0) {
        refuse("'" + name + "' is reserved for the runtime.");
    }
    if (name == "main") {
        refuse("'main' is the program's starting point.");
    }
    if (isTaken(index, renamed, name)) {
        refuse("'" + name + "' is already declared there.");
    }
}

} // namespace

Json prepareRename(const Document& document, const Position& position,
                   PositionEncoding encoding) {
    // Null is answered only when neither a declared name nor any word is there; otherwise
    // renamedName() returns the name or throws the reason.
    if (!nameAt(document, position, encoding) && wordAt(document, position, encoding).empty()) {
        return nullptr;
    }
    const NameOccurrence& name = renamedName(document, position, encoding);
    return {{"range", document.rangeOf(name.range, encoding)},
            {"placeholder", document.index()->declaration(name.declaration).name}};
}

Json rename(const Document& document, const Position& position, const std::string& newName,
            PositionEncoding encoding) {
    const NameOccurrence& name = renamedName(document, position, encoding);
    const ProgramIndex& index = *document.index();
    checkNewName(index, name.declaration, newName);
    Json edits = Json::array();
    // Passing true includes the declaration itself; without it the uses would get a name that
    // nothing declares.
    for (const SourceRange& range : index.occurrencesOf(name.declaration, true)) {
        edits.push_back({{"range", document.rangeOf(range, encoding)}, {"newText", newName}});
    }
    return {{"changes", {{document.uri(), std::move(edits)}}}};
}

} // namespace lsp
