#include "codegen/functionDescription.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

// The frame pointer lies 16 bytes below the canonical frame address (the
// return address and the saved %rbp in between).
constexpr int FRAME_POINTER_FROM_CFA = -16;

} // namespace

// A name held in a register (-O) has no location: the register holds other
// values outside the name's live interval, and "optimized out" is better
// than a wrong value. So has one whose slot the code never uses, and every
// name of a function without a frame or without a frame pointer (no slot is
// in memory there).
DebugFunction describeFunction(const SymbolTable& symbolTable, const std::string& name,
                               std::span<const DescribedSlot> slots, bool inMemory,
                               const std::string& endLabel) {
    DebugFunction description;
    description.name = name;
    description.endLabel = endLabel;
    const Symbol* function = symbolTable.lookup(name, name, 0);
    if (function) {
        description.returnType = function->getType();
        description.line = function->getLine();
    }
    const std::vector<Symbol*>* symbols = symbolTable.symbolsOf(name);
    if (!symbols) {
        return description;
    }
    const std::vector<Symbol*> parameters =
        function ? function->getParameters() : std::vector<Symbol*>();
    std::unordered_map<std::string_view, std::size_t> slotsByName;
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        slotsByName.emplace(slots[slot].name, slot);
    }
    for (const Symbol* symbol : *symbols) {
        if (symbol->isFunctionSymbol()) {
            continue;
        }
        DebugVariable& variable = description.variables.emplace_back();
        variable.name = symbol->getName();
        variable.type = symbol->getType();
        variable.arrayLength = symbol->isArraySymbol() ? symbol->getArraySize() : 0;
        variable.line = symbol->getLine();
        variable.parameter =
            std::any_of(parameters.begin(), parameters.end(), [&](const Symbol* parameter) {
                return parameter->getName() == variable.name;
            });
        const auto slot = slotsByName.find(variable.name);
        if (slot == slotsByName.end() || !inMemory || slots[slot->second].inRegister) {
            continue;
        }
        variable.frameOffset = slots[slot->second].offset + FRAME_POINTER_FROM_CFA;
    }
    // Parameters first, in their order, as the debugger lists a frame's
    // arguments.
    std::stable_partition(description.variables.begin(), description.variables.end(),
                          [](const DebugVariable& variable) { return variable.parameter; });
    return description;
}
