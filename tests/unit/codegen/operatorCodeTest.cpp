#include "codegen/operatorCode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// What selection asks of a row: the opcode that may take other operands
// than %rcx into %rax (%xmm1 into %xmm0), and a comparison's condition.
struct RowCase {
    std::string spelling;
    std::optional<Opcode> integerTwoAddress;
    std::optional<Opcode> doubleTwoAddress;
    std::optional<Condition> integerCondition;
    std::optional<Condition> doubleCondition;
};

TEST(OperatorCode, BinaryRowsTellTheirTwoAddressOpcodeAndCondition) {
    const std::vector<RowCase> cases = {
        {"+", Opcode::Addq, Opcode::Addsd, std::nullopt, std::nullopt},
        {"*", Opcode::Imulq, Opcode::Mulsd, std::nullopt, std::nullopt},
        // The division is written apart, around its trap site.
        {"/", std::nullopt, Opcode::Divsd, std::nullopt, std::nullopt},
        {"<", std::nullopt, std::nullopt, Condition::Less, Condition::Below},
        {">=", std::nullopt, std::nullopt, Condition::GreaterOrEqual, Condition::AboveOrEqual},
        // Several instructions, and a set that is no comparison's result.
        {"&&", std::nullopt, std::nullopt, Condition::NotEqual, std::nullopt},
    };
    const OperatorCodeTable table;
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.spelling);
        const OperatorCode& code = table.binary(*Operators::findBinary(c.spelling));
        EXPECT_EQ(code.integerTwoAddress, c.integerTwoAddress);
        EXPECT_EQ(code.doubleTwoAddress, c.doubleTwoAddress);
        EXPECT_EQ(code.integerCondition, c.integerCondition);
        EXPECT_EQ(code.doubleCondition, c.doubleCondition);
    }
}

// The unary rows are a table of their own: "-" is not the binary row's code.
TEST(OperatorCode, UnaryRowsHaveTheirOwnCode) {
    const OperatorCodeTable table;
    const OperatorCode& negate = table.unary(*Operators::findUnary("-"));
    ASSERT_EQ(negate.integerCode.size(), 1u);
    EXPECT_EQ(negate.integerCode[0].opcode, Opcode::Negq);
    EXPECT_EQ(negate.doubleCode.size(), 3u);
    EXPECT_TRUE(table.unary(*Operators::findUnary("+")).integerCode.empty());
}

} // namespace
