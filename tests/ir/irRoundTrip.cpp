// Reads every instruction of IR dump files and prints it back: each must
// come out as the same text. Prints the ones that do not, and how many were
// read; the exit status is 1 if any differs.
//   ir_round_trip FILE.ir...
#include "shared/vornir-cfg/ir-structured.h"

#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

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
            std::string printed;
            try {
                printed = printInstruction(readInstruction(text));
            } catch (const std::runtime_error& error) {
                printed = std::string("<") + error.what() + ">";
            }
            if (printed != text) {
                ++differing;
                std::cout << argv[i] << ": [" << text << "] printed as [" << printed << "]\n";
            }
        }
    }
    std::cout << read << " instructions read, " << differing << " printed differently\n";
    return differing == 0 && read > 0 ? 0 : 1;
}
