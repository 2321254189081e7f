// The lengths the marks are proven against, from the symbols the analyser
// filed, and the two analyses that set the marks.
#include "optimizer/elementMarks.h"

#include "optimizer/filledArrays.h"
#include "optimizer/indexRanges.h"

#include <string>
#include <unordered_map>

namespace Optimizer {

std::vector<int> arrayLengths(const IRFunction& function, const SymbolTable& symbols) {
    const IRNameTable& names = function.names();
    std::vector<int> lengths(names.size(), 0);
    const std::vector<Symbol*>* scope = symbols.symbolsOf(function.getName());
    if (!scope) {
        return lengths;
    }
    // Only the arrays' names are looked up: most functions declare none.
    std::unordered_map<std::string, int> arrays;
    for (const Symbol* symbol : *scope) {
        if (symbol->isArraySymbol()) {
            const std::string name = symbol->getName();
            if (symbols.lookup(function.getName(), name, 0) == symbol) {
                arrays.emplace(name, symbol->getArraySize());
            }
        }
    }
    for (std::uint32_t name = 0; name < names.size() && !arrays.empty(); ++name) {
        const auto found = arrays.find(names[name].spelling);
        if (found != arrays.end()) {
            lengths[name] = found->second;
        }
    }
    return lengths;
}

void markElementAccesses(IRFunction& function, const SymbolTable& symbols) {
    const std::vector<int> lengths = arrayLengths(function, symbols);
    markIndexesInRange(function, lengths);
    markFillingStores(function, lengths);
}

} // namespace Optimizer
