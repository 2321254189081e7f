// Reads every instruction of IR dump files into the typed model and prints
// it back, directly and by way of its structured form: each must come out
// as the same text. Prints the ones that do not, and how many were read;
// the exit status is 1 if any differs.
//   ir_round_trip FILE.ir...
#include "shared/vornir-cfg/ir-program.h"
#include "shared/vornir-cfg/ir-structured.h"

#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

// The text as the model prints it, and as its structured form prints it.
std::pair<std::string, std::string> printedBack(const std::string& text) {
    IRFunction function("f");
    IRBasicBlock& block = function.addBlock(1);
    try {
        block.addInstruction(text, false);
    } catch (const std::runtime_error& error) {
        const std::string refused = std::string("<") + error.what() + ">";
        return {refused, refused};
    }
    const IRInstruction& instruction = block.getInstructions().back();
    StructuredInstruction structured;
    structuredInstruction(function.getTables(), instruction, structured);
    return {function.instructionText(instruction), printInstruction(structured)};
}

} // namespace

int main(int argc, char** argv) {
    long read = 0;
    long differing = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream dump(argv[i]);
        std::string line;
        // Instructions are the lines indented by four spaces.
        while (std::getline(dump, line)) {
            if (line.rfind("    ", 0) != 0) {
                continue;
            }
            const std::string text = line.substr(4);
            ++read;
            const auto [model, structured] = printedBack(text);
            if (model != text || structured != text) {
                ++differing;
                std::cout << argv[i] << ": [" << text << "] printed as [" << model << "] and ["
                          << structured << "]\n";
            }
        }
    }
    std::cout << read << " instructions read, " << differing << " printed differently\n";
    return differing == 0 && read > 0 ? 0 : 1;
}
