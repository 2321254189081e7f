/*
 * Checks how one line of IR text is taken apart into typed operands and instruction fields, and
 * that printing them gives the text back. The tests go from the small steps, trimming and
 * splitting an array access, to readOperand and then to readInstruction, whose fields are compared
 * through printOperand. Text that fits no form must end in a std::runtime_error whose message the
 * tests compare. The last test runs over the operator and conversion tables themselves and expects
 * each instruction to point at the very row it was read from. The tests share no state and can run
 * in any order.
 */
#include "shared/vornir-cfg/ir-structured.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

struct OperandCase {
    std::string text;
    IROperandKind kind;
};

// A number may have a sign and one point with digits on at least one side, but no exponent, so
// "1e3" is not a number. Name is also the fallback for whatever fits no other kind, such as "-" or
// "1.2.3". A caller that gets Name therefore cannot assume that the text is a valid identifier.
TEST(IRReader, TellsOperandKindsApart) {
    const std::vector<OperandCase> cases = {
        {"42", IROperandKind::Integer},
        {"-7", IROperandKind::Integer},
        {"+3", IROperandKind::Integer},
        {"2.5", IROperandKind::Double},
        {"-0.5", IROperandKind::Double},
        {"5.", IROperandKind::Double},
        {".5", IROperandKind::Double},
        {"100000000000000000000.0", IROperandKind::Double},
        {"\"\"", IROperandKind::String},
        {"\"a ] b\"", IROperandKind::String},
        {"'a'", IROperandKind::Character},
        {"'\\n'", IROperandKind::Character},
        {"true", IROperandKind::True},
        {"false", IROperandKind::False},
        {"x", IROperandKind::Name},
        {"_t12", IROperandKind::Name},
        // Begun like an identifier: never a number, string or character.
        {"_1.5", IROperandKind::Name},
        {"x'a'", IROperandKind::Name},
        {"trueish", IROperandKind::Name},
        {"1e3", IROperandKind::Name},
        {"1.2.3", IROperandKind::Name},
        {"-", IROperandKind::Name},
        // Two literals are no operand: nothing names a slot by that text.
        {"\"a\" \"b\"", IROperandKind::Name},
        {"a[i]", IROperandKind::Element},
        {"a[2]", IROperandKind::Element},
        // Ends in "]" but begins like no identifier: a name, never an element.
        {"1[2]", IROperandKind::Name},
        {"[0]", IROperandKind::Name},
        {"-a[1]", IROperandKind::Name},
        {"\"s\"[0]", IROperandKind::Name},
    };
    for (const OperandCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The blanks around the text must not reach operand.text or the printed form. The padded
        // string has a name of its own so that it lives as long as the operand read from it.
        const std::string written = "  " + c.text + "\t";
        const IROperand operand = readOperand(written);
        EXPECT_EQ(operand.kind, c.kind);
        EXPECT_EQ(operand.text, c.text);
        EXPECT_EQ(printOperand(operand), c.text);
    }
}

// Only spaces, tabs, carriage returns and line feeds are trimmed: a
// vertical tab or form feed stays part of the text.
TEST(IRReader, TrimsTheFourBlankCharacters) {
    // In " \vx " the leading space goes, but trimming stops at the vertical tab, which is not one
    // of the four. A test by isspace would remove it as well.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {" \t\r\n", ""},
        {" x ", "x"},
        {"\r\na b\t\n", "a b"},
        {"\vx\f", "\vx\f"},
        {" \vx ", "\vx"},
    };
    for (const auto& [text, trimmed] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(trimText(text), trimmed);
    }
}

// The name and index stay empty for a text that must not match; the test then expects its own
// marker, not these fields.
struct ArrayAccess {
    std::string text;
    bool matches;
    std::string name;
    std::string index;
};

// The text must begin with an identifier and end exactly in "]", so the trailing blank in "a[2] "
// is enough to refuse it. Blanks around the name and the index are dropped: "a [ i ]" gives "a"
// and "i". "a[ ]" matches with an empty index although "a[]" does not, and a nested index such as
// "b[1]" is split off here and refused only by the operand reader.
TEST(IRReader, ParsesArrayAccesses) {
    const std::vector<ArrayAccess> cases = {
        {"a[i]", true, "a", "i"},
        {"scores[0]", true, "scores", "0"},
        {"a [ i ]", true, "a", "i"},
        {"a[b[1]]", true, "a", "b[1]"},
        {"_t0[x]", true, "_t0", "x"},
        {"a[ ]", true, "a", ""},
        {"a[]", false, "", ""},
        {"a", false, "", ""},
        {"1a[2]", false, "", ""},
        {"a[2] ", false, "", ""},
        {"a[2]b", false, "", ""},
        {"a.b[2]", false, "", ""},
    };
    for (const ArrayAccess& c : cases) {
        SCOPED_TRACE(c.text);
        // The marker shows whether a failed match wrote to its outputs: both must still read
        // "untouched" afterwards, so a caller keeps what it had.
        std::string_view name = "untouched";
        std::string_view index = "untouched";
        ASSERT_EQ(parseArrayAccess(c.text, name, index), c.matches);
        EXPECT_EQ(name, c.matches ? c.name : "untouched");
        EXPECT_EQ(index, c.matches ? c.index : "untouched");
    }
}

// The index is read as an operand with a kind of its own, so "-2" arrives as an integer and "i" as
// a name. The blanks in "values [ i ]" are not kept, and it prints as "values[i]".
TEST(IRReader, AnElementCarriesItsArrayAndIndex) {
    const IROperand byName = readOperand("values [ i ]");
    EXPECT_EQ(byName.arrayName, "values");
    EXPECT_EQ(byName.index.kind, IROperandKind::Name);
    EXPECT_EQ(byName.index.text, "i");
    EXPECT_EQ(printOperand(byName), "values[i]");
    const IROperand byLiteral = readOperand("a[-2]");
    EXPECT_EQ(byLiteral.index.kind, IROperandKind::Integer);
    EXPECT_EQ(byLiteral.index.text, "-2");
    // indexOperand hands the index out as a full operand, with the same kind and text as the index
    // field.
    const IROperand index = byName.indexOperand();
    EXPECT_EQ(index.kind, IROperandKind::Name);
    EXPECT_EQ(index.text, "i");
}

// The lowering writes only a name or a literal as an index: an element
// there is refused, not read as something else.
TEST(IRReader, RefusesAnElementAsAnIndex) {
    for (const std::string text : {"a[b[1]]", "x = a[b[i]]", "a[b[1]] = 2", "arg a[ b[0] ]"}) {
        SCOPED_TRACE(text);
        try {
            // A text without a space is a bare operand, here only "a[b[1]]"; the others are whole
            // instructions. Both readers have to refuse the nested element.
            if (text.find(' ') == std::string::npos) {
                readOperand(text);
            } else {
                readInstruction(text);
            }
            ADD_FAILURE() << "read: " << text;
        } catch (const std::runtime_error& error) {
            // rfind with position 0 matches only at the start, so this compares the beginning of
            // the message and leaves the rest of it open.
            EXPECT_EQ(std::string(error.what()).rfind("element index that is itself an element", 0), 0u)
                << error.what();
        }
    }
}

// The named fields of each form, and the text printed back.
TEST(IRReader, FillsTheFieldsOfEachForm) {
    // A field that the form does not use is expected empty or zero; an operand left at its default
    // has to print as "".
    struct Case {
        std::string text;
        IRForm form;
        std::string destination, op, left, right, callee;
        std::size_t count;
        int target;
    };
    // A chain splits at its last operator: "a - b - c" gives "a - b" and "c". Operators and equals
    // signs inside quotes do not count, so s + " - " splits at the plus. An element makes a store
    // only on the left of the assignment; on the right, as in "x = a[i]", the form is a plain
    // copy.
    const std::vector<Case> cases = {
        {"param int n", IRForm::IntegerParameter, "n", "", "", "", "", 0, 0},
        {"param double d", IRForm::DoubleParameter, "d", "", "", "", "", 0, 0},
        {"arg \"a - b\"", IRForm::Argument, "", "", "\"a - b\"", "", "", 0, 0},
        {"_t4 = call square, 1", IRForm::CallWithResult, "_t4", "", "", "", "square", 1, 0},
        {"call print, 2", IRForm::Call, "", "", "", "", "print", 2, 0},
        {"if _t2 goto B7", IRForm::ConditionalJump, "", "", "_t2", "", "", 0, 7},
        {"goto B4", IRForm::Jump, "", "", "", "", "", 0, 4},
        {"return", IRForm::Return, "", "", "", "", "", 0, 0},
        {"return 'x'", IRForm::ReturnValue, "", "", "'x'", "", "", 0, 0},
        {"_t6 = inttostring count", IRForm::Conversion, "_t6", "inttostring", "count", "", "", 0, 0},
        {"_t1 = inttodouble i", IRForm::IntegerToDouble, "_t1", "inttodouble", "i", "", "", 0, 0},
        {"_t1 = doubletostring d", IRForm::DoubleToString, "_t1", "doubletostring", "d", "", "", 0,
         0},
        {"_t3 = s + \" - \"", IRForm::BinaryOperation, "_t3", "+", "s", "\" - \"", "", 0, 0},
        {"_t3 = a - b - c", IRForm::BinaryOperation, "_t3", "-", "a - b", "c", "", 0, 0},
        {"_t5 = - x", IRForm::UnaryOperation, "_t5", "-", "x", "", "", 0, 0},
        {"_t5 = !x", IRForm::UnaryOperation, "_t5", "!", "x", "", "", 0, 0},
        {"a[i] = \"x = y\"", IRForm::ElementStore, "a[i]", "", "\"x = y\"", "", "", 0, 0},
        {"x = a[i]", IRForm::Copy, "x", "", "a[i]", "", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const StructuredInstruction read = readInstruction(c.text);
        EXPECT_EQ(read.form, c.form);
        EXPECT_EQ(printOperand(read.destination), c.destination);
        EXPECT_EQ(read.op, c.op);
        EXPECT_EQ(printOperand(read.left), c.left);
        EXPECT_EQ(printOperand(read.right), c.right);
        EXPECT_EQ(read.callee, c.callee);
        EXPECT_EQ(read.argumentCount, c.count);
        EXPECT_EQ(read.target, c.target);
        // The text must come back exactly, down to the blank in "- x" and the missing one in "!x".
        EXPECT_EQ(printInstruction(read), c.text);
    }
}

TEST(IRReader, RefusesTextsOfNoForm) {
    // Two blanks trim to nothing, so their message ends after the colon and space. 99999999999
    // does not fit a 32-bit block number. In the last text the backslash escapes the closing
    // quote, so the literal never ends, and that has a message of its own.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"nop", "unsupported IR instruction: nop"},
        {"  ", "unsupported IR instruction: "},
        {"goto B99999999999", "unsupported IR instruction: goto B99999999999"},
        {"arg \"abc\\\"", "unterminated string literal in IR instruction: arg \"abc\\\""},
    };
    for (const auto& [text, message] : cases) {
        try {
            readInstruction(text);
            ADD_FAILURE() << "read: " << text;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

} // namespace

namespace {

// Every row of the operator and conversion tables is read back as its own
// form and row: adding an operator means adding a row, nothing more.
TEST(IRReader, ReadsEveryRowOfTheOperatorTables) {
    // Bound by reference on purpose: the address of `row` is compared below, and a loop variable
    // by value would have an address of its own that no table entry shares.
    for (const Operators::Operator& row : Operators::binaryOperators()) {
        const std::string text = "x = a " + std::string(row.spelling) + " b";
        const StructuredInstruction read = readInstruction(text);
        EXPECT_EQ(read.form, IRForm::BinaryOperation) << text;
        // The instruction must point into the table, not at an equal copy of the row.
        EXPECT_EQ(read.operatorRow, &row) << text;
    }
    for (const Operators::Operator& row : Operators::unaryOperators()) {
        const std::string text = "x = " + std::string(row.spelling) + " b";
        const StructuredInstruction read = readInstruction(text);
        EXPECT_EQ(read.form, IRForm::UnaryOperation) << text;
        EXPECT_EQ(read.operatorRow, &row) << text;
    }
    for (const Operators::Conversion& row : Operators::conversions()) {
        const std::string text = "x = " + std::string(row.spelling) + " b";
        const StructuredInstruction read = readInstruction(text);
        // Conversions are spread over several forms, such as Conversion, IntegerToDouble and
        // DoubleToString, so the test rules out only Copy, the form for a value with no operation.
        EXPECT_NE(read.form, IRForm::Copy) << text;
        EXPECT_EQ(read.conversionRow, &row) << text;
    }
}

} // namespace
