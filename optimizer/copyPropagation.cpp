// Copy propagation within each block: after x = y, a read of x reads y
// until either is written again.
#include "optimizer/operands.h"
#include "optimizer/passes.h"

#include <unordered_map>
#include <vector>

namespace Optimizer {
namespace {

class BlockCopies {
public:
    // The name a read of `name` may read instead, or nullptr.
    const std::string* source(const std::string& name) const {
        const auto found = sources.find(name);
        return found == sources.end() ? nullptr : &found->second;
    }

    // `name` is written: neither its copy nor copies of it hold any more.
    void written(const std::string& name) {
        sources.erase(name);
        const auto copies = copiesOf.find(name);
        if (copies == copiesOf.end()) {
            return;
        }
        for (const std::string& copy : copies->second) {
            const auto found = sources.find(copy);
            if (found != sources.end() && found->second == name) {
                sources.erase(found);
            }
        }
        copiesOf.erase(copies);
    }

    void copied(const std::string& destination, const std::string& from) {
        sources[destination] = from;
        copiesOf[from].push_back(destination);
    }

private:
    std::unordered_map<std::string, std::string> sources;
    // For each name, the names that were copied from it (some may be stale).
    std::unordered_map<std::string, std::vector<std::string>> copiesOf;
};

bool propagateInBlock(Block& block) {
    BlockCopies copies;
    bool changed = false;
    for (Instruction& instruction : block.instructions) {
        StructuredInstruction& code = instruction.code;
        forEachValueRead(code, [&](IROperand& operand) {
            if (operand.kind != IROperandKind::Name) {
                return;
            }
            if (const std::string* from = copies.source(operand.text)) {
                operand = nameOperand(*from);
                changed = true;
            }
        });
        if (const std::string* name = writtenName(code)) {
            copies.written(*name);
            if (code.form == IRForm::Copy && code.left.kind == IROperandKind::Name &&
                code.left.text != *name) {
                copies.copied(*name, code.left.text);
            }
        }
    }
    return changed;
}

} // namespace

bool propagateCopies(Function& function) { return changeEachBlock(function, propagateInBlock); }

} // namespace Optimizer
