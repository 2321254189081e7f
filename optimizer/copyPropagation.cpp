// Copy propagation within each block: after x = y, a read of x reads y
// until either is written again, as a whole value or as an element's index.
#include "optimizer/nameFacts.h"
#include "optimizer/passes.h"

#include <vector>

namespace Optimizer {
namespace {

class BlockCopies {
public:
    explicit BlockCopies(std::size_t nameCount) : sources(nameCount), copiesOf(nameCount) {}

    void clear() {
        sources.clear();
        copiesOf.clear();
    }

    // The operand a read of `name` may read instead, or nullptr.
    const IROperand* source(NameNumber name) {
        const IROperand** found = sources.find(name);
        return found ? *found : nullptr;
    }

    // `name` is written: neither its copy nor copies of it hold any more.
    void written(NameNumber name) {
        sources.erase(name);
        std::vector<NameNumber>* copies = copiesOf.find(name);
        if (!copies) {
            return;
        }
        for (const NameNumber copy : *copies) {
            const IROperand** found = sources.find(copy);
            if (found && numberOf(**found) == name) {
                sources.erase(copy);
            }
        }
        copiesOf.erase(name);
    }

    // `from` is the copy's own operand, which the block walk leaves alone.
    void copied(NameNumber destination, const IROperand& from) {
        sources.at(destination) = &from;
        copiesOf.at(numberOf(from)).push_back(destination);
    }

private:
    NameFacts<const IROperand*> sources;
    // For each name, the names that were copied from it (some may be stale).
    NameFacts<std::vector<NameNumber>> copiesOf;
};

bool propagateInBlock(TextArena& texts, Block& block, BlockCopies& copies) {
    copies.clear();
    bool changed = false;
    const auto sourceOf = [&](const IROperand& operand) -> const IROperand* {
        return operand.kind == IROperandKind::Name ? copies.source(numberOf(operand)) : nullptr;
    };
    for (Instruction& instruction : block.instructions) {
        StructuredInstruction& code = instruction.code;
        forEachValueRead(code, [&](IROperand& operand) {
            if (const IROperand* from = sourceOf(operand)) {
                operand = *from;
                changed = true;
            }
        });
        changed = replaceElementIndexes(texts, code, sourceOf) || changed;
        if (const IROperand* name = writtenName(code)) {
            copies.written(numberOf(*name));
            if (code.form == IRForm::Copy && code.left.kind == IROperandKind::Name &&
                numberOf(code.left) != numberOf(*name)) {
                copies.copied(numberOf(*name), code.left);
            }
        }
    }
    return changed;
}

} // namespace

bool propagateCopies(Function& function) {
    BlockCopies copies(function.nameCount);
    return changeEachBlock(function, [&](Block& block) {
        return propagateInBlock(function.texts, block, copies);
    });
}

} // namespace Optimizer
