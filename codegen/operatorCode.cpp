/*
 * Turns the operator tables' text into machine instructions once, at construction, and derives
 * from each row the facts selection asks for. Later lookups parse nothing: a row's position in its
 * operator table is also the position of its code here.
 */
#include "codegen/operatorCode.h"

namespace {

// The opcode of code that is one instruction from `source` into
// `destination`.
std::optional<Opcode> twoAddressOpcode(const std::vector<MachineInstruction>& code,
                                       Register source, Register destination) {
    // The size test comes first because a row may have no lines, and then there is no code[0] to
    // look at.
    if (code.size() != 1 || !code[0].operands[0].isRegister(source) ||
        !code[0].operands[1].isRegister(destination)) {
        return std::nullopt;
    }
    return code[0].opcode;
}

// The first set instruction decides; code without one, such as plain arithmetic, gives nullopt.
std::optional<Condition> setCondition(const std::vector<MachineInstruction>& code) {
    for (const MachineInstruction& instruction : code) {
        if (instruction.opcode == Opcode::Setcc) {
            return instruction.condition;
        }
    }
    return std::nullopt;
}

} // namespace

OperatorCodeTable::OperatorCodeTable()
    : binaryCode(read(Operators::binaryOperators())),
      unaryCode(read(Operators::unaryOperators())) {}

std::vector<OperatorCode> OperatorCodeTable::read(std::span<const Operators::Operator> rows) {
    std::vector<OperatorCode> code;
    for (const Operators::Operator& row : rows) {
        // One element per row, even for a row without code, keeps positions equal to those in the
        // operator table.
        OperatorCode& made = code.emplace_back();
        made.integerCode = readInstructionLines(row.integerLines);
        made.doubleCode = readInstructionLines(row.doubleLines);
        made.integerTwoAddress = twoAddressOpcode(made.integerCode, Register::Rcx, Register::Rax);
        made.doubleTwoAddress = twoAddressOpcode(made.doubleCode, Register::Xmm1, Register::Xmm0);
        made.integerCondition = setCondition(made.integerCode);
        made.doubleCondition = setCondition(made.doubleCode);
    }
    return code;
}

// The index comes from the row's address, so `row` must be a reference into binaryOperators()
// itself; a copy of a row would give a meaningless index.
const OperatorCode& OperatorCodeTable::binary(const Operators::Operator& row) const {
    return binaryCode[static_cast<std::size_t>(&row - Operators::binaryOperators().data())];
}

const OperatorCode& OperatorCodeTable::unary(const Operators::Operator& row) const {
    return unaryCode[static_cast<std::size_t>(&row - Operators::unaryOperators().data())];
}
