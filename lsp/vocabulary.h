/*
 * Holds the reserved words in one table, each with the category that decides how a refusal is
 * worded, and looks a word up in it by a linear search.
 */
#pragma once

// The words of the language that are not names the program declares, as
// completion offers them and rename refuses them.

#include <string_view>

namespace lsp {

struct ReservedWord {
    // A new category also needs a case in refuseReservedWord() in lsp/renaming.cpp, whose switch
    // would otherwise let the word through as a name.
    enum class Category { Keyword, TypeName, BuiltIn };
    std::string_view word;
    Category category;
};

inline constexpr ReservedWord RESERVED_WORDS[] = {
    {"if", ReservedWord::Category::Keyword},
    {"elseif", ReservedWord::Category::Keyword},
    {"else", ReservedWord::Category::Keyword},
    {"while", ReservedWord::Category::Keyword},
    {"for", ReservedWord::Category::Keyword},
    {"break", ReservedWord::Category::Keyword},
    {"continue", ReservedWord::Category::Keyword},
    {"return", ReservedWord::Category::Keyword},
    {"true", ReservedWord::Category::Keyword},
    {"false", ReservedWord::Category::Keyword},
    {"int", ReservedWord::Category::TypeName},
    {"double", ReservedWord::Category::TypeName},
    {"boolean", ReservedWord::Category::TypeName},
    {"character", ReservedWord::Category::TypeName},
    {"string", ReservedWord::Category::TypeName},
    {"void", ReservedWord::Category::TypeName},
    {"print", ReservedWord::Category::BuiltIn},
    {"exit", ReservedWord::Category::BuiltIn},
};

// Matches the whole word and its case: "if" is found, "If" and "iff" are not. Null means the word
// is not reserved.
inline const ReservedWord* findReservedWord(std::string_view word) {
    for (const ReservedWord& reserved : RESERVED_WORDS) {
        if (reserved.word == word) {
            return &reserved;
        }
    }
    return nullptr;
}

} // namespace lsp
