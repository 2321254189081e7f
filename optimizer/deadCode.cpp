// Dead-code removal over the whole function: an instruction whose only
// effect is to write a name that nothing reads goes, and so, in turn, do
// the writes only it read. A worklist keeps this linear in the function's
// size however long the chain.
#include "optimizer/operands.h"
#include "optimizer/passes.h"

#include <unordered_map>
#include <vector>

namespace Optimizer {
namespace {

struct Place {
    std::size_t block;
    std::size_t index;
};

class Liveness {
public:
    explicit Liveness(Function& function) : function(function) {
        for (std::size_t b = 0; b < function.blocks.size(); ++b) {
            const auto& instructions = function.blocks[b].instructions;
            for (std::size_t i = 0; i < instructions.size(); ++i) {
                const StructuredInstruction& code = instructions[i].code;
                forEachNameRead(code, [&](const std::string& name) { ++reads[name]; });
                if (const std::string* name = writtenName(code); name && !hasEffect(code)) {
                    removableWrites[*name].push_back({b, i});
                }
            }
        }
    }

    bool removeUnread() {
        std::vector<std::string> unread;
        for (const auto& [name, places] : removableWrites) {
            if (readCount(name) == 0) {
                unread.push_back(name);
            }
        }
        bool changed = false;
        while (!unread.empty()) {
            const std::string name = std::move(unread.back());
            unread.pop_back();
            const auto places = removableWrites.find(name);
            if (places == removableWrites.end()) {
                continue;
            }
            for (const Place& place : places->second) {
                changed = true;
                remove(function.blocks[place.block].instructions[place.index], unread);
            }
            removableWrites.erase(places);
        }
        return changed;
    }

private:
    std::size_t readCount(const std::string& name) const {
        const auto found = reads.find(name);
        return found == reads.end() ? 0 : found->second;
    }

    void remove(Instruction& instruction, std::vector<std::string>& unread) {
        instruction.removed = true;
        forEachNameRead(instruction.code, [&](const std::string& name) {
            if (--reads[name] == 0) {
                unread.push_back(name);
            }
        });
    }

    Function& function;
    std::unordered_map<std::string, std::size_t> reads;
    // The writes of each name that could go if the name were unread.
    std::unordered_map<std::string, std::vector<Place>> removableWrites;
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
