// What -g tells the debugger of one function: its line and result type, and
// where each of its parameters and variables lives.
#include "codegen/codeGenerator.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

// The frame pointer lies 16 bytes below the canonical frame address (the
// return address and the saved %rbp in between).
constexpr int FRAME_POINTER_FROM_CFA = -16;

} // namespace

// A name held in a register (-O) has no location: the register holds other
// values outside the name's live interval, and "optimised out" is better
// than a wrong value. So has one whose slot the code never uses, and every
// name of a function without a frame or without a frame pointer (no slot is
// in memory there).
DebugFunction CodeGenerator::describeFunction(const FunctionContext& context,
                                              const std::string& endLabel) {
    DebugFunction description;
    description.name = context.name;
    description.endLabel = endLabel;
    const Symbol* function = symbolTable.lookup(context.name, context.name, 0);
    if (function) {
        description.returnType = function->getType();
        description.line = function->getLine();
    }
    const std::vector<Symbol*>* symbols = symbolTable.symbolsOf(context.name);
    if (!symbols) {
        return description;
    }
    const std::vector<Symbol*> parameters =
        function ? function->getParameters() : std::vector<Symbol*>();
    std::unordered_map<std::string_view, std::size_t> slotsByName;
    for (std::size_t slot = 0; slot < context.slots.size(); ++slot) {
        slotsByName.emplace(context.slots[slot].name, slot);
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
        if (slot == slotsByName.end() || !context.hasFrame || !context.framePointer) {
            continue;
        }
        if (!context.registers.empty() && context.registers[slot->second] != Register::None) {
            continue;
        }
        variable.frameOffset = context.slots[slot->second].offset + FRAME_POINTER_FROM_CFA;
    }
    // Parameters first, in their order, as the debugger lists a frame's
    // arguments.
    std::stable_partition(description.variables.begin(), description.variables.end(),
                          [](const DebugVariable& variable) { return variable.parameter; });
    return description;
}
