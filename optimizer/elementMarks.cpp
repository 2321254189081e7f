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
    std::unordered_map<std::string, const Symbol*> declared;
    for (const Symbol* symbol : *scope) {
        declared.try_emplace(symbol->getName(), symbol);
    }
    for (std::uint32_t name = 0; name < names.size(); ++name) {
        const auto found = declared.find(names[name].spelling);
        if (found != declared.end() && found->second->isArraySymbol()) {
            lengths[name] = found->second->getArraySize();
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
