// Folding one operation on literals: the value the generated code computes,
// written as the literal kind the back end would have typed the result.
#include "optimizer/folding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// The ends of the signed 64-bit range. MIN has no positive counterpart, which is what makes
// negating it or dividing it by -1 a case of its own.
constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();

struct BinaryCase {
    const char* op;
    const char* left;
    const char* right;
    // The folded literal's text, or "" where the operation must stay.
    const char* folded;
};

// Puts both outcomes into one string, so that a table can expect a literal or a refusal with the
// same comparison.
std::string foldedText(const std::optional<IROperand>& result) {
    return result ? std::string(result->text) : "";
}

// A logical result is a truth value written in the left operand's kind, not one of the operands: 2
// && 3 gives 1, while true && 1 gives true.
TEST(Folding, BinaryOperationsOnLiterals) {
    Optimizer::TextArena texts;
    const BinaryCase cases[] = {
        {"+", "2", "3", "5"},
        {"-", "2", "5", "-3"},
        {"*", "-4", "6", "-24"},
        {"/", "7", "-2", "-3"},       // truncates toward zero, as idivq
        {"/", "-7", "2", "-3"},
        {"/", "7", "0", ""},          // must still fail at run time
        {"/", "0", "0", ""},
        {"/", "-2147483648", "-1", ""},  // 2147483648: outside the literal range
        {"*", "65536", "65536", ""},     // likewise
        {"<", "1", "2", "true"},
        {">=", "1", "2", "false"},
        {"==", "true", "false", "false"},
        {"!=", "-1", "1", "true"},
        {"&&", "true", "1", "true"},   // the left operand's kind
        {"&&", "2", "3", "1"},
        {"||", "0", "false", "0"},
        {"||", "false", "false", "false"},
        {"+", "'a'", "1", ""},         // characters are not written back
        {"-", "'b'", "'a'", ""},
        {"+", "1.5", "2.5", ""},       // nor doubles
        {"<", "1.0", "2.0", ""},
        {"==", "\"a\"", "\"a\"", ""},  // strings compare by identity
        {"+", "\"a\"", "\"b\"", ""},
    };
    for (const BinaryCase& c : cases) {
        // The operator lookup is dereferenced unchecked, so a row may only use a spelling that
        // findBinary knows.
        const auto result = Optimizer::foldBinary(texts, *Operators::findBinary(c.op),
                                                  readOperand(c.left), readOperand(c.right));
        EXPECT_EQ(foldedText(result), c.folded) << c.left << " " << c.op << " " << c.right;
    }
}

// The tables compare text alone; this test looks at the kind stored with it. Each ASSERT_TRUE
// stops the test before an empty result would be dereferenced.
TEST(Folding, ResultKindsAreWhatTheBackEndTypesTheResultAs) {
    Optimizer::TextArena texts;
    const auto comparison = Optimizer::foldBinary(texts, *Operators::findBinary("<"), readOperand("1"),
                                                  readOperand("2"));
    ASSERT_TRUE(comparison);
    EXPECT_EQ(comparison->kind, IROperandKind::True);
    // The integer on the left decides: 0 || 7 is true, yet the result is an Integer and not True.
    const auto logic = Optimizer::foldBinary(texts, *Operators::findBinary("||"), readOperand("0"),
                                             readOperand("7"));
    ASSERT_TRUE(logic);
    EXPECT_EQ(logic->kind, IROperandKind::Integer);
    // Negation gives a boolean kind even when its operand is an integer.
    const auto negation = Optimizer::foldUnary(texts, *Operators::findUnary("!"), readOperand("0"));
    ASSERT_TRUE(negation);
    EXPECT_EQ(negation->kind, IROperandKind::True);
    // Flipping a sign needs no rounding, so a double folds here although the binary table leaves
    // doubles alone.
    const auto sign = Optimizer::foldUnary(texts, *Operators::findUnary("-"), readOperand("2.5"));
    ASSERT_TRUE(sign);
    EXPECT_EQ(sign->kind, IROperandKind::Double);
}

// Negating -2147483648 gives 2147483648, one past the largest 32-bit value, so it stays, as in the
// binary table. Among doubles only the minus of a positive one folds: -1.5 as an operand and a
// unary plus are both left.
TEST(Folding, UnaryOperationsOnLiterals) {
    Optimizer::TextArena texts;
    const struct {
        const char* op;
        const char* operand;
        const char* folded;
    } cases[] = {
        {"-", "5", "-5"},
        {"-", "-2147483648", ""},  // 2147483648
        {"+", "+7", "7"},
        {"!", "0", "true"},
        {"!", "true", "false"},
        {"!", "'a'", ""},
        {"-", "1.5", "-1.5"},      // a sign is exact
        {"-", "0.0", ""},          // 0.0 - 0.0 is +0.0, not -0.0
        {"-", "-1.5", ""},
        {"+", "1.5", ""},
        {"-", "'a'", ""},
    };
    for (const auto& c : cases) {
        const auto result =
            Optimizer::foldUnary(texts, *Operators::findUnary(c.op), readOperand(c.operand));
        EXPECT_EQ(foldedText(result), c.folded) << c.op << " " << c.operand;
    }
}

// evaluateArithmetic works on plain 64-bit values and is not held to the range of literals, so it
// returns results that foldBinary would refuse to write.
TEST(Folding, ArithmeticWrapsIn64Bits) {
    Optimizer::TextArena texts;
    // The true quotient is 2^63, one past MAX, and wraps back to MIN. Plain C++ division leaves
    // this case undefined.
    EXPECT_EQ(Optimizer::evaluateArithmetic("/", MIN, -1), MIN);
    EXPECT_EQ(Optimizer::evaluateArithmetic("+", MAX, 1), MIN);
    EXPECT_EQ(Optimizer::evaluateArithmetic("-", MIN, 1), MAX);
    EXPECT_EQ(Optimizer::evaluateArithmetic("*", MIN, -1), MIN);
    // The product is 2^64, whose low 64 bits are all zero.
    EXPECT_EQ(Optimizer::evaluateArithmetic("*", std::int64_t{1} << 32, std::int64_t{1} << 32), 0);
    // A zero divisor has no wrapped value either, so there is no result at all.
    EXPECT_EQ(Optimizer::evaluateArithmetic("/", MIN, 0), std::nullopt);
}

// The answer has three states. Any nonzero integer counts as true, -3 included, and nullopt means
// the branch cannot be decided: a name is unknown, and a character literal is not judged.
TEST(Folding, BranchConditions) {
    Optimizer::TextArena texts;
    EXPECT_EQ(Optimizer::literalTruth(readOperand("true")), true);
    EXPECT_EQ(Optimizer::literalTruth(readOperand("0")), false);
    EXPECT_EQ(Optimizer::literalTruth(readOperand("-3")), true);
    EXPECT_EQ(Optimizer::literalTruth(readOperand("x")), std::nullopt);
    EXPECT_EQ(Optimizer::literalTruth(readOperand("'a'")), std::nullopt);
}

} // namespace
