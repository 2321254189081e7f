#pragma once

// What an instruction reads and writes, in the terms every pass shares.
#include "shared/vornir-cfg/ir-structured.h"

#include <functional>
#include <string>

namespace Optimizer {

// The value operands the instruction reads as a whole (left, right): the
// ones a pass may replace by a literal or another name.
void forEachValueRead(StructuredInstruction& instruction,
                      const std::function<void(IROperand&)>& visit);
// Every name the instruction reads, elements' arrays and indexes included.
void forEachNameRead(const StructuredInstruction& instruction,
                     const std::function<void(const std::string&)>& visit);
// The name the instruction writes as a whole value, or nullptr (an element
// store, a jump, an argument).
const std::string* writtenName(const StructuredInstruction& instruction);
// Whether leaving the instruction out could change what the program does
// beyond the value it writes: calls, arguments, jumps, element accesses
// (their bounds checks) and a division that may trap.
bool hasEffect(const StructuredInstruction& instruction);

IROperand literalOperand(IROperandKind kind, std::string text);
IROperand nameOperand(const std::string& name);
// dest = value, in place of whatever the instruction was.
void turnIntoCopy(StructuredInstruction& instruction, IROperand value);

} // namespace Optimizer
