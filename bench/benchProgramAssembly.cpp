// Writes the assembly of the benchmark's program to standard output, so that
// scripts/compare-assembly.py can compare what two code generators make of it.
//   benchProgramAssembly [instructions]
#include "bench/benchProgram.h"
#include "codegen/codeGenerator.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    const std::size_t instructions = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000;
    const ProgramFactory factory(instructions);
    CodeGenerator generator(factory.symbols);
    generator.generate(factory.program, std::cout);
    return std::cout ? 0 : 1;
}
