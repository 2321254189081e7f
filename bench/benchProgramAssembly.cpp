// Writes the assembly of the benchmark's program to standard output, so that
// scripts/compare-assembly.py can compare what two code generators make of it.
//   benchProgramAssembly [-O] [instructions]
#include "bench/benchProgram.h"
#include "codegen/codeGenerator.h"
#include "optimizer/optimizer.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    // -O optimises the program first and uses the optimising back end, as
    // vorncc -O does.
    const bool optimise = argc > 1 && std::string_view(argv[1]) == "-O";
    const int first = optimise ? 2 : 1;
    const std::size_t instructions =
        argc > first ? std::strtoull(argv[first], nullptr, 10) : 100000;
    const ProgramFactory factory(instructions);
    const IRProgram program = optimise ? Optimizer::optimizeProgram(factory.program) : IRProgram();
    CodeGenerator generator(factory.symbols);
    generator.setOptimize(optimise);
    generator.generate(optimise ? program : factory.program, std::cout);
    return std::cout ? 0 : 1;
}
