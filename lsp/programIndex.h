#pragma once

// What the editor features need to know about one parsed program: every
// declared name (functions, parameters, variables, arrays) and every place
// a name is written, each tied to the declaration it means. Built from the
// tree while the front end's state is alive, and kept after it is reset.

#include "shared/error/diagnostic.h"

#include <string>
#include <vector>

class Node;
class SymbolTable;

namespace lsp {

class LineIndex;

struct Declaration {
    enum class Kind { Function, Parameter, Variable, Array };
    Kind kind = Kind::Variable;
    std::string name;
    // A function's return type, an array's element type.
    std::string type;
    // The name where it is declared.
    SourceRange range;
    // The function a parameter or local belongs to (an index into the
    // declarations), or -1 for a function.
    int function = -1;
    // An array's length, 0 where the program does not fix one.
    int arrayLength = 0;
    // For a function: its parameters, as indexes into the declarations, and
    // the lines its text spans (its type up to its closing brace).
    std::vector<int> parameters;
    int firstLine = 0;
    int lastLine = 0;
    int lastColumn = 0;
};

// One place a name is written: at its declaration or where it is used.
struct NameOccurrence {
    SourceRange range;
    int declaration = -1;
    bool isDeclaration = false;
};

class ProgramIndex {
public:
    static ProgramIndex build(const Node& program, const SymbolTable& symbols,
                              const LineIndex& lines);

    const std::vector<Declaration>& declarations() const { return declarations_; }
    const Declaration& declaration(int index) const {
        return declarations_[static_cast<std::size_t>(index)];
    }

    // The name written at a compiler place (1-based line, 1-based byte
    // column; the column just past a name still counts as on it), or null.
    const NameOccurrence* occurrenceAt(int line, int column) const;
    // Every place the declaration is written, in source order.
    std::vector<SourceRange> occurrencesOf(int declaration, bool withDeclaration) const;
    // The function whose text contains the line, or -1.
    int functionAt(int line) const;
    // The declaration as source text: "int add(int a, int b)", "int x",
    // "double samples[8]".
    std::string signature(int declaration) const;

private:
    friend class IndexBuilder;

    std::vector<Declaration> declarations_;
    // In source order, for the look-up by place.
    std::vector<NameOccurrence> occurrences_;
};

} // namespace lsp
