#include "VornIR/VornIR.h"

const IRProgram& VornIR::analyze(Node* /*ast*/) {
    program.clear();
    return program;
}
