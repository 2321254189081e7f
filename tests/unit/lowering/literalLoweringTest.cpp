// Literal operands: decimal literals with exactly one decimal point that read
// back as the same double, and character and string literals re-escaped from
// their decoded values.
#include "treeBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace tree;

namespace {

// The operand a literal becomes, read off `x = literal`.
std::string operand(Node* literal) {
    const std::string dump = lowerMain({assign(id("x"), literal)});
    const std::string prefix = "main:\nB1:\n    x = ";
    const std::string suffix = "\n    return\n\n";
    EXPECT_EQ(dump.compare(0, prefix.size(), prefix), 0) << dump;
    EXPECT_GE(dump.size(), prefix.size() + suffix.size()) << dump;
    return dump.substr(prefix.size(), dump.size() - prefix.size() - suffix.size());
}

// Digits, one decimal point, digits: all the code generator reads as a double.
bool hasOneDecimalPoint(const std::string& text) {
    const std::string::size_type point = text.find('.');
    if (point == std::string::npos || point == 0 || point + 1 == text.size()) {
        return false;
    }
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        if (i != point && (text[i] < '0' || text[i] > '9')) {
            return false;
        }
    }
    return true;
}

TEST(LiteralLowering, DecimalsHaveExactlyOneDecimalPoint) {
    struct Case {
        double value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {2.0, "2.0"},
        {0.5, "0.5"},
        {0.0, "0.0"},
        {0.1, "0.1"},
        {2.5, "2.5"},
        {10.0, "10.0"},
        {123456.789, "123456.789"},
        {1e20, "100000000000000000000.0"},
        {1e15, "1000000000000000.0"},
        {0.00001, "0.00001"},
        {1.5e-7, "0.00000015"},
        // More than 15 digits are kept only when 15 would change the value.
        {3.141592653589793, "3.141592653589793"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123456789012345678.0, "123456789012345680.0"},
        {9007199254740993.0, "9007199254740992.0"},
        {std::numeric_limits<double>::max(), "17976931348623157" + std::string(292, '0') + ".0"},
        {std::numeric_limits<double>::denorm_min(), "0." + std::string(323, '0') + "494065645841247"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = operand(decimal(c.value));
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(hasOneDecimalPoint(text));
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value);
    }
}

// A source literal too large for a double is infinity; its digits must read
// back as infinity again.
TEST(LiteralLowering, InfiniteDecimalStaysOutOfRange) {
    const std::string text = operand(decimal(std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(hasOneDecimalPoint(text)) << text;
    EXPECT_TRUE(std::isinf(std::strtod(text.c_str(), nullptr))) << text;
}

TEST(LiteralLowering, ScalarLiterals) {
    EXPECT_EQ(operand(integer(42)), "42");
    EXPECT_EQ(operand(integer(0)), "0");
    EXPECT_EQ(operand(boolean(true)), "true");
    EXPECT_EQ(operand(boolean(false)), "false");
}

TEST(LiteralLowering, StringsEscapeOnlyBackslashTheirQuoteAndLineControls) {
    struct Case {
        std::string value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"Total: ", "\"Total: \""},
        {"", "\"\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"it's", "\"it's\""},
        {"\\n", "\"\\\\n\""},
        {"line\nfeed", "\"line\\nfeed\""},
        {"tab\there", "\"tab\\there\""},
        {"cr\r", "\"cr\\r\""},
        {"bell\a", "\"bell\a\""},
        {"a + b = c, goto B2", "\"a + b = c, goto B2\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(operand(text(c.value)), c.text);
    }
}

TEST(LiteralLowering, CharactersEscapeOnlyBackslashTheirQuoteAndLineControls) {
    struct Case {
        char value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {'a', "'a'"},   {'\'', "'\\''"}, {'"', "'\"'"},   {'\\', "'\\\\'"},
        {'\t', "'\\t'"}, {'\n', "'\\n'"}, {'\r', "'\\r'"}, {' ', "' '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(operand(character(c.value)), c.text);
    }
}

// An embedded NUL byte of a decoded "\0" is copied, not dropped.
TEST(LiteralLowering, StringKeepsEmbeddedNul) {
    EXPECT_EQ(operand(text(std::string("a\0b", 3))), std::string("\"a\0b\"", 5));
}

} // namespace
