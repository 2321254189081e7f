#pragma once

// What a pass knows about names within one block, by name number: a fact
// per name, and a cheap reset between blocks that touches only the names
// the block set, so a function of many blocks costs no more than one long
// block.
#include "optimizer/operands.h"

#include <vector>

namespace Optimizer {

template <typename Fact>
class NameFacts {
public:
    explicit NameFacts(std::size_t nameCount) : facts(nameCount), known(nameCount, false) {}

    Fact* find(NameNumber name) { return known[name] ? &facts[name] : nullptr; }

    // The name's fact, made empty if it had none. A list keeps its storage
    // for the next block.
    Fact& at(NameNumber name) {
        Fact& fact = facts[name];
        if (!known[name]) {
            known[name] = true;
            if constexpr (requires { fact.clear(); }) {
                fact.clear();
            } else {
                fact = Fact{};
            }
            touched.push_back(name);
        }
        return fact;
    }

    void erase(NameNumber name) { known[name] = false; }

    void clear() {
        for (const NameNumber name : touched) {
            known[name] = false;
        }
        touched.clear();
    }

private:
    std::vector<Fact> facts;
    std::vector<bool> known;
    // The names set since the last clear (some may be erased since).
    std::vector<NameNumber> touched;
};

} // namespace Optimizer
