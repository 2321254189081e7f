#pragma once

#include <string>
#include <utility>

// One line of VornIR text. `separated` only affects the dump layout.
class IRInstruction {
public:
    IRInstruction(std::string text, bool separated) : text(std::move(text)), separated(separated) {}

    const std::string& getText() const { return text; }
    bool isSeparated() const { return separated; }

private:
    std::string text;
    bool separated;
};
