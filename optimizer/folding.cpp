// Constant folding of one operation on literal operands.
#include "optimizer/folding.h"

#include "optimizer/operands.h"

#include <cstdlib>
#include <limits>

namespace Optimizer {
namespace {

// The value of an integer, true or false literal.
std::optional<std::int64_t> flagValue(const IROperand& operand) {
    switch (operand.kind) {
    case IROperandKind::True:
        return 1;
    case IROperandKind::False:
        return 0;
    case IROperandKind::Integer:
        return integerLiteralValue(operand);
    default:
        return std::nullopt;
    }
}

// foldBinary asks this of the left operand of && and ||, whose kind decides whether the result is
// written as a boolean or an integer.
bool isBoolean(const IROperand& operand) {
    return operand.kind == IROperandKind::True || operand.kind == IROperandKind::False;
}

IROperand booleanLiteral(TextArena& texts, bool value) {
    return literalOperand(texts, value ? IROperandKind::True : IROperandKind::False,
                          value ? "true" : "false");
}

std::optional<IROperand> integerLiteral(TextArena& texts, std::int64_t value) {
    // The test is made on the 64-bit value, so nothing is lost before it: 2147483647 + 1 arrives
    // as 2147483648 and gives nullopt, while -2147483648 still fits.
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return literalOperand(texts, IROperandKind::Integer, std::to_string(value));
}

// Callers compute in uint64_t, where overflow wraps modulo 2^64; the same step on signed values
// would be undefined behaviour.
std::int64_t wrap(std::uint64_t value) { return static_cast<std::int64_t>(value); }

bool compare(std::string_view op, std::int64_t left, std::int64_t right) {
    if (op == "==") return left == right;
    if (op == "!=") return left != right;
    if (op == "<") return left < right;
    if (op == "<=") return left <= right;
    if (op == ">") return left > right;
    // Whatever matched none of the five spellings above is taken as >=, so a caller must pass one
    // of the six comparison operators.
    return left >= right;
}

// -x of a double literal is exact: the literal with a sign in front. Zero is
// left alone, as the generated 0.0 - x gives +0.0 and not -0.0.
std::optional<IROperand> negatedDouble(TextArena& texts, const IROperand& operand) {
    const std::string text(operand.text);
    // A text that already carries a sign fails the digit test, so 1.5 becomes -1.5 but no second
    // sign is put in front.
    if (text.empty() || text.front() < '0' || text.front() > '9' ||
        std::strtod(text.c_str(), nullptr) == 0.0) {
        return std::nullopt;
    }
    return literalOperand(texts, IROperandKind::Double, "-" + text);
}

} // namespace

std::optional<std::int64_t> evaluateArithmetic(std::string_view op, std::int64_t left,
                                               std::int64_t right) {
    const auto l = static_cast<std::uint64_t>(left);
    const auto r = static_cast<std::uint64_t>(right);
    if (op == "+") return wrap(l + r);
    if (op == "-") return wrap(l - r);
    if (op == "*") return wrap(l * r);
    if (op == "/") {
        if (right == 0) {
            return std::nullopt;
        }
        // As the generated code: a divisor of -1 negates, so the most
        // negative value stays itself.
        if (right == -1) {
            return wrap(0 - l);
        }
        // With 0 and -1 gone this cannot overflow, and it truncates toward zero: -7 / 2 gives -3.
        return left / right;
    }
    return std::nullopt;
}

std::optional<IROperand> foldBinary(TextArena& texts, const Operators::Operator& op,
                                    const IROperand& left, const IROperand& right) {
    // Booleans take part as 1 and 0. One operand without such a value is enough to give up, even
    // for && and ||: false && x is not folded here.
    const std::optional<std::int64_t> l = flagValue(left);
    const std::optional<std::int64_t> r = flagValue(right);
    if (!l || !r) {
        return std::nullopt;
    }
    if (op.integerResult == Operators::IntegerResult::Boolean) {
        return booleanLiteral(texts, compare(op.spelling, *l, *r));
    }
    if (op.spelling == "&&" || op.spelling == "||") {
        const bool value = op.spelling == "&&" ? (*l != 0 && *r != 0) : (*l != 0 || *r != 0);
        // The result follows the left operand's kind: true && 5 gives true, while 5 && true gives
        // the integer 1, not 5.
        if (isBoolean(left)) {
            return booleanLiteral(texts, value);
        }
        return integerLiteral(texts, value ? 1 : 0);
    }
    // flagValue has given booleans a number too, so they are turned away here, before the
    // arithmetic.
    if (left.kind != IROperandKind::Integer || right.kind != IROperandKind::Integer) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> value = evaluateArithmetic(op.spelling, *l, *r);
    if (!value) {
        return std::nullopt;
    }
    return integerLiteral(texts, *value);
}

std::optional<IROperand> binaryIdentity(std::string_view op, const IROperand& left,
                                        const IROperand& right) {
    const auto isInteger = [](const IROperand& operand, std::int64_t value) {
        return integerLiteralValue(operand) == value;
    };
    // The literal that leaves the other side as it is, on the right and, for
    // an operator that commutes, on the left.
    std::optional<std::int64_t> neutral;
    // Set for + and * but not for -: x - 0 is x, whereas 0 - x is a negation.
    bool commutes = false;
    if (op == "+" || op == "-") {
        neutral = 0;
        commutes = op == "+";
    } else if (op == "*") {
        neutral = 1;
        commutes = true;
    }
    if (!neutral) {
        return std::nullopt;
    }
    if (left.kind == IROperandKind::Name && isInteger(right, *neutral)) {
        return left;
    }
    if (commutes && right.kind == IROperandKind::Name && isInteger(left, *neutral)) {
        return right;
    }
    return std::nullopt;
}

std::optional<IROperand> foldUnary(TextArena& texts, const Operators::Operator& op,
                                   const IROperand& operand) {
    if (op.spelling == "!") {
        const std::optional<std::int64_t> value = flagValue(operand);
        if (!value) {
            return std::nullopt;
        }
        return booleanLiteral(texts, *value == 0);
    }
    if (operand.kind == IROperandKind::Double) {
        if (op.spelling == "-") {
            return negatedDouble(texts, operand);
        }
        return std::nullopt;
    }
    // A boolean operand stops here, so past this test the operand is an integer literal.
    if (operand.kind != IROperandKind::Integer) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> value = flagValue(operand);
    if (!value) {
        return std::nullopt;
    }
    if (op.spelling == "-") {
        // Negating -2147483648 gives 2147483648, which integerLiteral refuses, so that operation
        // stays as it is.
        return integerLiteral(texts, wrap(0 - static_cast<std::uint64_t>(*value)));
    }
    // An operator other than ! and - ends here with the operand's own value, so one that changes
    // its operand must not be passed with an integer literal.
    return integerLiteral(texts, *value);
}

std::optional<bool> literalTruth(const IROperand& operand) {
    const std::optional<std::int64_t> value = flagValue(operand);
    if (!value) {
        return std::nullopt;
    }
    // A nonzero integer counts as true, negative ones included: -3 gives true, 0 gives false.
    return *value != 0;
}

} // namespace Optimizer
