#pragma once

#include <string>
#include <utility>

// One line of VornIR text. `separated` only affects the dump layout; `line`
// is the source line the instruction was lowered from (0 when unknown). It
// sits beside the text and is never printed in it.
class IRInstruction {
public:
    IRInstruction(std::string text, bool separated, int line = 0)
        : text(std::move(text)), separated(separated), line(line) {}

    const std::string& getText() const { return text; }
    bool isSeparated() const { return separated; }
    int getLine() const { return line; }

private:
    std::string text;
    bool separated;
    int line;
};
