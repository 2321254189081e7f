// Writes the assembly of the benchmark's program to standard output, so that
// scripts/compare-assembly.py can compare what two code generators make of it.
//   benchProgramAssembly [-O] [instructions]
// -O asks for the optimizing back end, as vorncc's -O does.
#include "bench/benchProgram.h"
#include "codegen/codeGenerator.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    int next = 1;
    const bool optimize = next < argc && std::string_view(argv[next]) == "-O";
    if (optimize) {
        ++next;
    }
    const std::size_t instructions =
        next < argc ? std::strtoull(argv[next], nullptr, 10) : 100000;
    const ProgramFactory factory(instructions);
    CodeGenerator generator(factory.symbols);
    generator.setOptimize(optimize);
    generator.generate(factory.program, std::cout);
    return std::cout ? 0 : 1;
}
