#pragma once

#include "shared/ast/node.h"
#include "shared/vornir-cfg/ir-program.h"

// Lowers the analysed tree into VornIR, one IR function per source function.
class VornIR {
public:
    const IRProgram& analyze(Node* ast);
    const IRProgram& getProgram() const { return program; }

private:
    IRProgram program;
};
