#pragma once

#include "shared/symboltable/symbolTable.h"
#include "shared/vornir-cfg/ir-program.h"

#include <ostream>

// Turns a VornIR program into one AT&T-syntax x86-64 assembly module.
class CodeGenerator {
public:
    explicit CodeGenerator(const SymbolTable& symbolTable);

    void generate(const IRProgram& program, std::ostream& output);

private:
    const SymbolTable& symbolTable;
    std::ostream* out = nullptr;
};
