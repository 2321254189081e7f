// Dead-code removal over the whole function: an instruction whose only
// effect is to write a name that nothing reads goes, and so, in turn, do
// the writes only it read. A worklist keeps this linear in the function's
// size however long the chain. Before that, within each block, a write
// that the block writes over before anything reads it goes too.
#include "optimizer/loops.h"
#include "optimizer/operands.h"
#include "optimizer/passes.h"

#include <unordered_set>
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

// The block walked backwards: a name written further on, with no read
// between, holds here a value nothing will see. A jump may leave for a
// block that reads any name, so nothing is known past one.
bool markOverwrites(Block& block) {
    std::unordered_set<NameNumber> writtenLater;
    bool changed = false;
    for (std::size_t i = block.instructions.size(); i-- > 0;) {
        Instruction& instruction = block.instructions[i];
        const StructuredInstruction& code = instruction.code;
        if (isJump(code.form)) {
            writtenLater.clear();
        }
        const IROperand* name = writtenName(code);
        if (name && !hasEffect(code) && writtenLater.count(numberOf(*name)) != 0) {
            instruction.removed = true;
            changed = true;
            continue;
        }
        if (name) {
            writtenLater.insert(numberOf(*name));
        }
        forEachNameRead(code, [&](NameNumber read) { writtenLater.erase(read); });
    }
    return changed;
}

bool removeOverwrites(Function& function) {
    bool changed = false;
    for (Block& block : function.blocks) {
        if (markOverwrites(block)) {
            removeMarked(block);
            changed = true;
        }
    }
    return changed;
}

} // namespace

bool removeDeadCode(Function& function) {
    const bool overwritten = removeOverwrites(function);
    if (!Liveness(function).removeUnread()) {
        return overwritten;
    }
    for (Block& block : function.blocks) {
        removeMarked(block);
    }
    return true;
}

} // namespace Optimizer
