#include "codegen/codeGenerator.h"

CodeGenerator::CodeGenerator(const SymbolTable& symbolTable) : symbolTable(symbolTable) {}

void CodeGenerator::generate(const IRProgram& /*program*/, std::ostream& output) {
    out = &output;
}
