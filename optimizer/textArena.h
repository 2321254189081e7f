#pragma once

// The texts a function's passes write: operands view their text, so an
// operand made from a new text views the copy kept here, which stays put
// (a deque never moves what it holds) as long as the function.
#include <deque>
#include <string>
#include <string_view>

namespace Optimizer {

class TextArena {
public:
    TextArena() = default;
    // A copy would leave the operands viewing the original's texts.
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;
    TextArena(TextArena&&) = default;
    TextArena& operator=(TextArena&&) = default;

    std::string_view keep(std::string text) { return texts.emplace_back(std::move(text)); }

private:
    std::deque<std::string> texts;
};

} // namespace Optimizer
