#include "shared/operators/operators.h"

#include <algorithm>
#include <array>

namespace Operators {
namespace {

using std::string_view;

// Arithmetic on booleans leaves values other than 0 and 1, and strings only
// concatenate.
constexpr std::array<string_view, 1> NOT_PLUS_TYPES = {"boolean"};
constexpr std::array<string_view, 2> NOT_ARITHMETIC_TYPES = {"boolean", "string"};
// Signs apply to numbers.
constexpr std::array<string_view, 3> NUMBER_TYPES = {"int", "double", "character"};
// Logic computes a 0/1 flag from integer values (a character is one, and a
// comparison of characters gives one), with no double form; a string is no
// flag.
constexpr std::array<string_view, 3> LOGIC_TYPES = {"boolean", "int", "character"};

// After ucomisd the unsigned-style condition codes apply.
constexpr std::array<Operator, 12> BINARY = {{
    {"||", LOGIC_TYPES, {}, ResultType::OperandType, IntegerResult::LeftOperand,
     "testq %rax, %rax\nsetne %al\nmovzbq %al, %rax\ntestq %rcx, %rcx\nsetne %cl\n"
     "movzbq %cl, %rcx\norq %rcx, %rax",
     "", false},
    {"&&", LOGIC_TYPES, {}, ResultType::OperandType, IntegerResult::LeftOperand,
     "testq %rax, %rax\nsetne %al\nmovzbq %al, %rax\ntestq %rcx, %rcx\nsetne %cl\n"
     "movzbq %cl, %rcx\nandq %rcx, %rax",
     "", false},
    {"==", {}, {}, ResultType::Comparison, IntegerResult::Boolean,
     "cmpq %rcx, %rax\nsete %al\nmovzbq %al, %rax", "sete %al", true, "!="},
    {"!=", {}, {}, ResultType::Comparison, IntegerResult::Boolean,
     "cmpq %rcx, %rax\nsetne %al\nmovzbq %al, %rax", "setne %al", true, "=="},
    {"<=", {}, {}, ResultType::Comparison, IntegerResult::Boolean,
     "cmpq %rcx, %rax\nsetle %al\nmovzbq %al, %rax", "setbe %al", true, ">"},
    {">=", {}, {}, ResultType::Comparison, IntegerResult::Boolean,
     "cmpq %rcx, %rax\nsetge %al\nmovzbq %al, %rax", "setae %al", true, "<"},
    {"<", {}, {}, ResultType::Comparison, IntegerResult::Boolean,
     "cmpq %rcx, %rax\nsetl %al\nmovzbq %al, %rax", "setb %al", true, ">="},
    {">", {}, {}, ResultType::Comparison, IntegerResult::Boolean,
     "cmpq %rcx, %rax\nsetg %al\nmovzbq %al, %rax", "seta %al", true, "<="},
    {"+", {}, NOT_PLUS_TYPES, ResultType::OperandType, IntegerResult::LeftOperand,
     "addq %rcx, %rax", "addsd %xmm1, %xmm0", false},
    {"-", {}, NOT_ARITHMETIC_TYPES, ResultType::OperandType, IntegerResult::LeftOperand,
     "subq %rcx, %rax", "subsd %xmm1, %xmm0", false},
    {"*", {}, NOT_ARITHMETIC_TYPES, ResultType::OperandType, IntegerResult::LeftOperand,
     "imulq %rcx, %rax", "mulsd %xmm1, %xmm0", false},
    // Division has a branch of its own: see the back end's emitDivision.
    {"/", {}, NOT_ARITHMETIC_TYPES, ResultType::OperandType, IntegerResult::LeftOperand, "",
     "divsd %xmm1, %xmm0", false},
}};

// Signs apply to numbers; "!" computes a 0/1 flag as logic does. The double
// path of "-" is 0.0 - x, so that the sign of zero follows.
constexpr std::array<Operator, 3> UNARY = {{
    {"!", LOGIC_TYPES, {}, ResultType::OperandType, IntegerResult::Boolean,
     "testq %rax, %rax\nsete %al\nmovzbq %al, %rax", "", false},
    {"-", NUMBER_TYPES, {}, ResultType::OperandType, IntegerResult::LeftOperand, "negq %rax",
     "xorpd %xmm1, %xmm1\nsubsd %xmm0, %xmm1\nmovapd %xmm1, %xmm0", false},
    {"+", NUMBER_TYPES, {}, ResultType::OperandType, IntegerResult::LeftOperand, "", "",
     false},
}};

constexpr std::array<Conversion, 7> CONVERSIONS = {{
    {"int", "double", "inttodouble", ConversionCode::IntegerToDouble},
    {"int", "character", "inttochar", ConversionCode::Copy},
    {"character", "int", "chartoint", ConversionCode::Copy},
    {"int", "string", "inttostring", ConversionCode::RuntimeCall},
    {"double", "string", "doubletostring", ConversionCode::DoubleToString},
    {"boolean", "string", "booltostring", ConversionCode::RuntimeCall},
    {"character", "string", "chartostring", ConversionCode::RuntimeCall},
}};

// Rows are told apart by their first character before their whole spelling:
// the reader asks for a row for every short word of an operation.
const Operator* find(std::span<const Operator> table, string_view spelling) {
    const auto row = std::find_if(table.begin(), table.end(), [&](const Operator& op) {
        return !spelling.empty() && op.spelling.front() == spelling.front() &&
               op.spelling == spelling;
    });
    return row == table.end() ? nullptr : &*row;
}

} // namespace

std::span<const Operator> binaryOperators() { return BINARY; }
std::span<const Operator> unaryOperators() { return UNARY; }

const Operator* findBinary(string_view spelling) { return find(BINARY, spelling); }
const Operator* findUnary(string_view spelling) { return find(UNARY, spelling); }

bool accepts(const Operator& op, string_view type) {
    const auto among = [type](std::span<const string_view> types) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    return (op.accepted.empty() || among(op.accepted)) && !among(op.refused);
}

std::span<const Conversion> conversions() { return CONVERSIONS; }

const Conversion* findConversion(string_view spelling) {
    const auto row = std::find_if(CONVERSIONS.begin(), CONVERSIONS.end(),
                                  [&](const Conversion& c) { return c.spelling == spelling; });
    return row == CONVERSIONS.end() ? nullptr : &*row;
}

const Conversion* findConversion(string_view source, string_view target) {
    const auto row = std::find_if(CONVERSIONS.begin(), CONVERSIONS.end(), [&](const Conversion& c) {
        return c.source == source && c.target == target;
    });
    return row == CONVERSIONS.end() ? nullptr : &*row;
}

} // namespace Operators
