#pragma once

// The operators and conversions of Vorn, one row each: what the analyser
// accepts, how the lowering spells them in the IR, and the assembly the back
// end writes for them. Adding an operator means adding a row here.
#include <span>
#include <string_view>

namespace Operators {

// How the analyser types an operation's result from its operands' type.
enum class ResultType {
    // The operands' type.
    OperandType,
    // A 0/1 flag: boolean where the operands are doubles or strings, whose
    // comparison yields a flag of another kind; otherwise the operands' type.
    Comparison,
};

// How the back end types the result of the integer path, for the typing of
// later instructions.
enum class IntegerResult {
    // The left operand's type, unless the destination already has one.
    LeftOperand,
    // boolean: the result is a 0/1 flag.
    Boolean,
};

struct Operator {
    // The spelling in source and in the IR alike.
    std::string_view spelling;
    // The operand types the analyser accepts: those of `accepted` (any
    // type when it is empty) that are not in `refused`.
    std::span<const std::string_view> accepted;
    std::span<const std::string_view> refused;
    ResultType result;
    IntegerResult integerResult;
    // The integer path, operands in %rax (and %rcx): lines that leave the
    // result in %rax, one per "\n"-separated piece; empty when the code is
    // not a fixed sequence (division).
    std::string_view integerLines;
    // The double path, operands in %xmm0 (and %xmm1): lines that leave the
    // result in %xmm0 (arithmetic), or the flag's set instruction after
    // ucomisd (comparisons); empty when there is no double form.
    std::string_view doubleLines;
    bool doubleComparison;
    // For a comparison, the one that holds exactly when it does not: the
    // lowering jumps on it to leave a condition.
    std::string_view negation = {};
};

// The binary operators, in the order the IR reader tries them at one place
// (a two-character spelling before its one-character prefix).
std::span<const Operator> binaryOperators();
std::span<const Operator> unaryOperators();

// The row of a spelling, or nullptr.
const Operator* findBinary(std::string_view spelling);
const Operator* findUnary(std::string_view spelling);

// Whether the operator accepts operands of `type`.
bool accepts(const Operator& op, std::string_view type);

// How the back end computes a conversion.
enum class ConversionCode {
    // The value is already the result: a character is its 64-bit code.
    Copy,
    // A runtime function vorn_<spelling> takes the value in %rdi.
    RuntimeCall,
    // cvtsi2sdq.
    IntegerToDouble,
    // vorn_doubletostring takes the value in %xmm0.
    DoubleToString,
};

struct Conversion {
    std::string_view source;
    std::string_view target;
    // The name of the conversion node and its IR spelling.
    std::string_view spelling;
    ConversionCode code;
};

// Every allowed cast; a cast of a type to itself is not among them.
std::span<const Conversion> conversions();
const Conversion* findConversion(std::string_view spelling);
const Conversion* findConversion(std::string_view source, std::string_view target);

} // namespace Operators
