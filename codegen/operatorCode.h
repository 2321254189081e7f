#pragma once

// Each operator row's code as machine instructions, read once from the text
// the operator table keeps (shared/operators), and what selection asks of it.
#include "codegen/machineCode.h"
#include "shared/operators/operators.h"

#include <optional>
#include <span>
#include <vector>

struct OperatorCode {
    std::vector<MachineInstruction> integerCode;
    std::vector<MachineInstruction> doubleCode;
    // The opcode of code that is one instruction from %rcx into %rax (from
    // %xmm1 into %xmm0), which may take other operands instead.
    std::optional<Opcode> integerTwoAddress;
    std::optional<Opcode> doubleTwoAddress;
    // The condition of the set instruction of a comparison.
    std::optional<Condition> integerCondition;
    std::optional<Condition> doubleCondition;
};

class OperatorCodeTable {
public:
    OperatorCodeTable();

    // The code of a row of Operators::binaryOperators() or of
    // unaryOperators().
    const OperatorCode& binary(const Operators::Operator& row) const;
    const OperatorCode& unary(const Operators::Operator& row) const;

private:
    static std::vector<OperatorCode> read(std::span<const Operators::Operator> rows);

    std::vector<OperatorCode> binaryCode;
    std::vector<OperatorCode> unaryCode;
};
