#pragma once

// The value of one operation on literals, computed as the generated code
// computes it, and written as the literal the back end would type as the
// original result: a comparison or "!" gives true/false (the back end types
// them boolean), arithmetic an integer, && and || the left operand's kind.
// Whatever cannot be written exactly is left alone: doubles (but for a
// sign), characters, strings, a division by zero, and integers outside the
// 32-bit range the front end's literals keep to (a back end may use a
// literal as an instruction's immediate).
#include "optimizer/textArena.h"
#include "shared/operators/operators.h"
#include "shared/vornir-cfg/ir-structured.h"

#include <cstdint>
#include <optional>

namespace Optimizer {

// The literal's text is kept in `texts`.
std::optional<IROperand> foldBinary(TextArena& texts, const Operators::Operator& op,
                                    const IROperand& left, const IROperand& right);
std::optional<IROperand> foldUnary(TextArena& texts, const Operators::Operator& op,
                                   const IROperand& operand);

// The name an integer operation with a neutral literal leaves as it was:
// x + 0, 0 + x, x - 0, x * 1 and 1 * x; nullopt for anything else. The
// operands of an operation share one type, so a name beside an integer
// literal is an integer, but for a double's or a character's ++ and --
// (x + 1, x - 1), which are no identity. Doubles are left alone (-0.0 + 0
// is +0.0), and so is division, which may trap.
std::optional<IROperand> binaryIdentity(std::string_view op, const IROperand& left,
                                        const IROperand& right);

// The 64-bit wrapping arithmetic of the generated code; nullopt for a
// division by zero, which must fail at run time.
std::optional<std::int64_t> evaluateArithmetic(std::string_view op, std::int64_t left,
                                               std::int64_t right);

// Whether a conditional jump on the literal is taken; nullopt where the
// literal is no integer or boolean.
std::optional<bool> literalTruth(const IROperand& operand);

} // namespace Optimizer
