// Dead-code removal over the whole function: an instruction whose only
// effect is to write a name that nothing reads goes, and so, in turn, do
// the writes only it read. A worklist keeps this linear in the function's
// size however long the chain.
#include "optimizer/operands.h"
#include "optimizer/passes.h"

#include <vector>

namespace Optimizer {
namespace {

struct Place {
    std::size_t block;
    std::size_t index;
};

class Liveness {
public:
    explicit Liveness(Function& function)
        : function(function), reads(function.nameCount, 0), removableWrites(function.nameCount) {
        for (std::size_t b = 0; b < function.blocks.size(); ++b) {
            const auto& instructions = function.blocks[b].instructions;
            for (std::size_t i = 0; i < instructions.size(); ++i) {
                const StructuredInstruction& code = instructions[i].code;
                forEachNameRead(code, [&](NameNumber name) { ++reads[name]; });
                if (const IROperand* name = writtenName(code); name && !hasEffect(code)) {
                    removableWrites[numberOf(*name)].push_back({b, i});
                }
            }
        }
    }

    bool removeUnread() {
        std::vector<NameNumber> unread;
        for (NameNumber name = 0; name < removableWrites.size(); ++name) {
            if (!removableWrites[name].empty() && reads[name] == 0) {
                unread.push_back(name);
            }
        }
        bool changed = false;
        while (!unread.empty()) {
            const NameNumber name = unread.back();
            unread.pop_back();
            for (const Place& place : removableWrites[name]) {
                changed = true;
                remove(function.blocks[place.block].instructions[place.index], unread);
            }
            removableWrites[name].clear();
        }
        return changed;
    }

private:
    void remove(Instruction& instruction, std::vector<NameNumber>& unread) {
        instruction.removed = true;
        forEachNameRead(instruction.code, [&](NameNumber name) {
            if (--reads[name] == 0) {
                unread.push_back(name);
            }
        });
    }

    Function& function;
    std::vector<std::size_t> reads;
    // The writes of each name that could go if the name were unread.
    std::vector<std::vector<Place>> removableWrites;
};

} // namespace

bool removeDeadCode(Function& function) {
    if (!Liveness(function).removeUnread()) {
        return false;
    }
    for (Block& block : function.blocks) {
        removeMarked(block);
    }
    return true;
}

} // namespace Optimizer
