/*
 * Builds and queries a table of the names in a parsed program: declarations, numbered by their
 * place in a vector, and the occurrences that refer to them by that number. IndexBuilder walks the
 * tree once, recording declarations at once and setting uses aside. Its finish step then resolves
 * the uses, works out where functions end from the source text and sorts the occurrences by
 * position. Lookups by place depend on that order, so an occurrence added later would have to keep
 * it.
 */
#include "lsp/programIndex.h"

#include "lsp/lineIndex.h"
#include "shared/ast/node.h"
#include "shared/ast/treeWalk.h"
#include "shared/symboltable/symbolTable.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <unordered_map>

namespace lsp {
namespace {

// Both ends count: a range from column 5 to 7 holds 5, 6 and 7.
bool contains(const SourceRange& range, int line, int column) {
    return range.line == line && range.firstColumn <= column && column <= range.lastColumn;
}

bool before(const NameOccurrence& a, const NameOccurrence& b) {
    if (a.range.line != b.range.line) {
        return a.range.line < b.range.line;
    }
    return a.range.firstColumn < b.range.firstColumn;
}

// The type is the string value of the first child; at() throws if the node has no children.
const std::string& typeOf(const Node& declaring) {
    return declaring.getChildren().at(0)->getStringValue();
}

} // namespace

// A name used in the program, resolved once every declaration is known:
// a local may be written before its declaration (the analyser rejects it,
// but a rename must still find it).
struct PendingUse {
    std::string name;
    SourceRange range;
    // The number of the enclosing function's declaration, unlike scope, which counts functions
    // only.
    int function;
    // The function's place among the functions, for its names.
    std::size_t scope;
    // Set for the first child of a call; its arguments are ordinary names.
    bool isCallee;
};

// The walk that fills an index: declarations as they are met, uses kept
// for the resolution that follows.
class IndexBuilder {
public:
    IndexBuilder(const SymbolTable& symbols, const LineIndex& lines)
        : symbols_(symbols), lines_(lines) {}

    std::span<Node* const> enter(const TreeStep& step) {
        Node* node = step.node;
        // Cutting the path to this depth drops the branch walked before, so once the node is
        // added, the entry before it is its parent.
        path_.resize(step.depth);
        path_.push_back(node);
        const std::string& kind = node->getKind();
        if (kind == "FunctionDeclaration") {
            enterFunction(*node);
        } else if (kind == "Parameter" && function_ >= 0) {
            // The declaration has to come first and current() after it: adding to the vector may
            // move its elements and leave an earlier reference dangling.
            const int parameter = declare(Declaration::Kind::Parameter, *node, typeOf(*node));
            current().parameters.push_back(parameter);
        } else if (kind == "Declaration") {
            // Remembered for the declarators met further down, which have no type of their own: in
            // "int a, b" both take int from here.
            declaredType_ = typeOf(*node);
        } else if (kind == "Declarator" && function_ >= 0 && parentKind() != "ArrayDeclarator") {
            // A declarator directly under an array declarator is passed over, because the array
            // declarator is declared itself and the name would otherwise be entered twice.
            declare(Declaration::Kind::Variable, *node, declaredType_);
        } else if (kind == "ArrayDeclarator" && function_ >= 0) {
            enterArray(*node);
        } else if (kind == "Identifier" && function_ >= 0) {
            const bool isCallee = parentKind() == "CallStatement" && step.index == 0;
            // The last entry of localsByName_ belongs to the current function, as enterFunction
            // adds one for each.
            uses_.push_back({node->getStringValue(), node->getRange(), function_,
                             localsByName_.size() - 1, isCallee});
        }
        if (function_ >= 0) {
            Declaration& function = current();
            // Follows the furthest line that any node of the function reaches; findFunctionEnds
            // later moves it on to the closing brace if that is further down.
            function.lastLine = std::max({function.lastLine, node->getLine(), node->getRange().line});
        }
        return node->getChildren();
    }

    // Nothing is undone on the way out: enter trims the path itself, and function_ stays set until
    // the next function replaces it.
    void leave(const TreeStep& /*step*/, std::span<Node* const> /*walked*/) {}

    ProgramIndex finish() {
        // Resolving adds occurrences, so it must come before the sort. The index is moved out at
        // the end, which makes this a call to make once per builder.
        resolveUses();
        findFunctionEnds();
        std::stable_sort(index_.occurrences_.begin(), index_.occurrences_.end(), before);
        return std::move(index_);
    }

private:
    Declaration& current() { return index_.declarations_[static_cast<std::size_t>(function_)]; }

    std::string_view parentKind() const {
        return path_.size() >= 2 ? std::string_view(path_[path_.size() - 2]->getKind())
                                 : std::string_view();
    }

    void enterFunction(const Node& node) {
        function_ = -1; // a function belongs to no function
        // While function_ is -1, declare leaves localsByName_ alone, which has no entry for this
        // function until the end of this method.
        function_ = declare(Declaration::Kind::Function, node, typeOf(node));
        current().firstLine = node.getLine();
        current().lastLine = node.getLine();
        // emplace keeps the existing entry, so the first of several functions with one name is the
        // one calls refer to.
        functionsByName_.emplace(node.getStringValue(), function_);
        localsByName_.emplace_back();
    }

    void enterArray(const Node& node) {
        const int array = declare(Declaration::Kind::Array, node, declaredType_);
        // The size comes from the symbol table, looked up by function, name and line. Without an
        // array symbol arrayLength keeps its initial value, and a negative size becomes 0, which
        // signature shows as empty brackets.
        const Symbol* symbol =
            symbols_.lookup(current().name, node.getStringValue(), node.getLine());
        if (symbol && symbol->isArraySymbol()) {
            index_.declarations_[static_cast<std::size_t>(array)].arrayLength =
                std::max(symbol->getArraySize(), 0);
        }
    }

    int declare(Declaration::Kind kind, const Node& node, const std::string& type) {
        // The number is the index the new entry is about to get; entries must never be removed or
        // reordered, since occurrences and parameter lists refer to them by it.
        const int number = static_cast<int>(index_.declarations_.size());
        Declaration declaration;
        declaration.kind = kind;
        declaration.name = node.getStringValue();
        declaration.type = type;
        declaration.range = node.getRange();
        declaration.function = function_;
        index_.declarations_.push_back(std::move(declaration));
        // The declaring name is an occurrence too, so a cursor on the declaration itself finds it.
        index_.occurrences_.push_back({node.getRange(), number, true});
        if (function_ >= 0) {
            // The first declaration of a name is the one its uses mean.
            localsByName_.back().emplace(node.getStringValue(), number);
        }
        return number;
    }

    // As the analyser looks names up: a call means the function of that
    // name; any other name means, in its function's one flat scope, the
    // function itself or its first parameter or local of that name.
    void resolveUses() {
        for (const PendingUse& use : uses_) {
            const auto& locals = localsByName_[use.scope];
            int meant = -1;
            // A call never looks at locals, so calling f reaches the function f even where a local
            // f exists.
            if (use.isCallee) {
                const auto found = functionsByName_.find(use.name);
                // Decided before the locals are tried, so inside f the plain name f means the
                // function. The name of another function, used outside a call, resolves only if a
                // local or parameter has it.
                meant = found == functionsByName_.end() ? -1 : found->second;
            } else if (use.name == index_.declaration(use.function).name) {
                meant = use.function;
            } else if (const auto found = locals.find(use.name); found != locals.end()) {
                meant = found->second;
            }
            // A name that means nothing known is dropped, so hovering over it finds no occurrence.
            if (meant >= 0) {
                index_.occurrences_.push_back({use.range, meant, false});
            }
        }
    }

    // A function's text ends at the last closing brace before the next
    // function starts (the tree has no node for the brace).
    void findFunctionEnds() {
        // These pointers stay valid because nothing is added to the declarations while they are in
        // use.
        std::vector<Declaration*> functions;
        for (Declaration& declaration : index_.declarations_) {
            if (declaration.kind == Declaration::Kind::Function) {
                functions.push_back(&declaration);
            }
        }
        const std::string_view text = lines_.text();
        for (std::size_t i = 0; i < functions.size(); ++i) {
            Declaration& function = *functions[i];
            const std::size_t start = lines_.offsetOf({function.firstLine - 1, 0},
                                                      PositionEncoding::Utf8);
            // The search stops at the start of the next function's first line, or at the end of
            // the text for the last function.
            const std::size_t end =
                i + 1 < functions.size()
                    ? lines_.offsetOf({functions[i + 1]->firstLine - 1, 0}, PositionEncoding::Utf8)
                    : text.size();
            // Two functions that start on the same line leave an empty stretch for the first,
            // which is treated as having no brace.
            const std::size_t brace =
                end > start ? text.substr(start, end - start).rfind('}') : std::string_view::npos;
            if (brace == std::string_view::npos) {
                // Falls back to the column just past the text of the last line the nodes reached.
                function.lastColumn = static_cast<int>(
                    lines_.lineText(std::max(function.lastLine - 1, 0)).size() + 1);
                continue;
            }
            const Position closing = lines_.positionOf(start + brace, PositionEncoding::Utf8);
            function.lastLine = std::max(function.lastLine, closing.line + 1);
            function.lastColumn = closing.character + 2;
        }
    }

    const SymbolTable& symbols_;
    const LineIndex& lines_;
    ProgramIndex index_;
    // The nodes from the root down to the one being entered.
    std::vector<Node*> path_;
    std::vector<PendingUse> uses_;
    std::unordered_map<std::string, int> functionsByName_;
    // For each function in order: its names and their first declarations.
    std::vector<std::unordered_map<std::string, int>> localsByName_;
    std::string declaredType_;
    // Stays -1 until the first function is met; enter ignores parameters, declarators and
    // identifiers until then, as they have no scope to go into.
    int function_ = -1;
};

ProgramIndex ProgramIndex::build(const Node& program, const SymbolTable& symbols,
                                 const LineIndex& lines) {
    IndexBuilder builder(symbols, lines);
    // The walk takes a non-const node, but the builder only reads from the tree.
    walkTree(const_cast<Node*>(&program), builder);
    return builder.finish();
}

const NameOccurrence* ProgramIndex::occurrenceAt(int line, int column) const {
    NameOccurrence probe;
    probe.range = {line, column, column};
    // Names never overlap: only the last one starting at or before the
    // column can hold it.
    const auto after = std::upper_bound(occurrences_.begin(), occurrences_.end(), probe, before);
    // With names at columns 5 to 7 and 12 to 14 of a line, column 9 picks the first as nearest and
    // then fails the range check, giving null. The returned pointer refers into this index and
    // lives no longer than it.
    if (after == occurrences_.begin()) {
        return nullptr;
    }
    const NameOccurrence& nearest = *(after - 1);
    return contains(nearest.range, line, column) ? &nearest : nullptr;
}

std::vector<SourceRange> ProgramIndex::occurrencesOf(int declaration,
                                                     bool withDeclaration) const {
    std::vector<SourceRange> ranges;
    // Scans all occurrences, so the ranges come out in source order.
    for (const NameOccurrence& occurrence : occurrences_) {
        if (occurrence.declaration == declaration &&
            (withDeclaration || !occurrence.isDeclaration)) {
            ranges.push_back(occurrence.range);
        }
    }
    return ranges;
}

int ProgramIndex::functionAt(int line) const {
    // Both the first and the last line belong to the function. A line between functions gives -1,
    // and where two functions share a line the earlier one is returned.
    for (int i = 0; i < static_cast<int>(declarations_.size()); ++i) {
        const Declaration& function = declarations_[static_cast<std::size_t>(i)];
        if (function.kind == Declaration::Kind::Function && function.firstLine <= line &&
            line <= function.lastLine) {
            return i;
        }
    }
    return -1;
}

std::string ProgramIndex::signature(int number) const {
    const Declaration& declared = declaration(number);
    // Gives texts such as "int add(int a, int b)", "int data[10]", or "int data[]" when no
    // positive length is recorded.
    std::string text = declared.type + " " + declared.name;
    if (declared.kind == Declaration::Kind::Function) {
        text += "(";
        for (std::size_t i = 0; i < declared.parameters.size(); ++i) {
            const Declaration& parameter = declaration(declared.parameters[i]);
            text += (i ? ", " : "") + parameter.type + " " + parameter.name;
        }
        text += ")";
    } else if (declared.kind == Declaration::Kind::Array) {
        text += "[" + (declared.arrayLength > 0 ? std::to_string(declared.arrayLength) : "") + "]";
    }
    return text;
}

} // namespace lsp
