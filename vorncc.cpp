// vorncc: compiles one Vorn source file into a native x86-64 executable.
#include "driver/compilerDriver.h"

#include <iostream>

int main(int argc, char** argv) {
    // A process may be started with an empty argument vector.
    const char* program = argc > 0 && argv[0] ? argv[0] : "vorncc";
    CompilerDriver::Options options;
    if (!CompilerDriver::parseOptions(argc, argv, options)) {
        CompilerDriver::printUsage(program, std::cerr);
        return 1;
    }
    return CompilerDriver::compile(options, program);
}
