// The typed IR model: operations and their rows of the operator table, the
// function's table of names, literals read into values (which the
// structured form carries on), and copies that keep their own tables.
#include "shared/vornir-cfg/ir-program.h"
#include "shared/vornir-cfg/ir-structured.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Goes both ways for each row, from operation to row and back, so a row tied to the wrong
// operation fails even when its spelling is right.
TEST(IROperations, EachOperatorAndConversionRowHasItsOperation) {
    const std::vector<std::pair<IROperation, std::string_view>> binary = {
        {IROperation::Or, "||"},        {IROperation::And, "&&"},
        {IROperation::Equal, "=="},     {IROperation::NotEqual, "!="},
        {IROperation::LessEqual, "<="}, {IROperation::GreaterEqual, ">="},
        {IROperation::Less, "<"},       {IROperation::Greater, ">"},
        {IROperation::Add, "+"},        {IROperation::Subtract, "-"},
        {IROperation::Multiply, "*"},   {IROperation::Divide, "/"},
    };
    // With the sizes equal, an operator added to the table but not to this list fails here. The
    // loop alone would not notice it.
    ASSERT_EQ(binary.size(), Operators::binaryOperators().size());
    for (const auto& [operation, spelling] : binary) {
        SCOPED_TRACE(spelling);
        // ASSERT, since the next lines dereference the row.
        ASSERT_NE(binaryRow(operation), nullptr);
        EXPECT_EQ(binaryRow(operation)->spelling, spelling);
        EXPECT_EQ(binaryOperation(*binaryRow(operation)), operation);
        // The three look-ups must not overlap. Add and Plus are both spelled "+", and Subtract and
        // Negate both "-", so an operation that had rows in two tables could be taken for the
        // wrong one.
        EXPECT_EQ(unaryRow(operation), nullptr);
        EXPECT_EQ(conversionRow(operation), nullptr);
    }
    const std::vector<std::pair<IROperation, std::string_view>> unary = {
        {IROperation::Not, "!"}, {IROperation::Negate, "-"}, {IROperation::Plus, "+"}};
    ASSERT_EQ(unary.size(), Operators::unaryOperators().size());
    for (const auto& [operation, spelling] : unary) {
        SCOPED_TRACE(spelling);
        ASSERT_NE(unaryRow(operation), nullptr);
        EXPECT_EQ(unaryRow(operation)->spelling, spelling);
        EXPECT_EQ(unaryOperation(*unaryRow(operation)), operation);
        // The reverse of the check above: Negate must not find the binary row that shares its
        // spelling.
        EXPECT_EQ(binaryRow(operation), nullptr);
    }
    const std::vector<std::pair<IROperation, std::string_view>> conversions = {
        {IROperation::IntToDouble, "inttodouble"},   {IROperation::IntToChar, "inttochar"},
        {IROperation::CharToInt, "chartoint"},       {IROperation::IntToString, "inttostring"},
        {IROperation::DoubleToString, "doubletostring"},
        {IROperation::BoolToString, "booltostring"}, {IROperation::CharToString, "chartostring"},
    };
    ASSERT_EQ(conversions.size(), Operators::conversions().size());
    for (const auto& [operation, spelling] : conversions) {
        SCOPED_TRACE(spelling);
        ASSERT_NE(conversionRow(operation), nullptr);
        EXPECT_EQ(conversionRow(operation)->spelling, spelling);
        EXPECT_EQ(conversionOperation(*conversionRow(operation)), operation);
        EXPECT_EQ(unaryRow(operation), nullptr);
    }
    // Operations without an operator or conversion spelling have no row, and callers get null from
    // all three look-ups.
    for (IROperation other : {IROperation::Copy, IROperation::ElementLoad, IROperation::Call,
                              IROperation::ConditionalJump}) {
        EXPECT_EQ(binaryRow(other), nullptr);
        EXPECT_EQ(unaryRow(other), nullptr);
        EXPECT_EQ(conversionRow(other), nullptr);
    }
}

// None is not in the loop because it is the answer for a spelling that names no type, as the array
// spelling below shows.
TEST(IRValueTypes, SpellingsReadBackAsTheirTypes) {
    for (IRValueType type : {IRValueType::Int, IRValueType::Double, IRValueType::Boolean,
                             IRValueType::Character, IRValueType::String, IRValueType::Void}) {
        EXPECT_EQ(typeNamed(typeSpelling(type)), type) << typeSpelling(type);
    }
    EXPECT_EQ(typeNamed("int[]"), IRValueType::None);
    EXPECT_EQ(typeNamed(""), IRValueType::None);
}

// Puts all texts into one block, so the instruction read from texts[i] is
// getBlocks()[0].getInstructions()[i]. The tests below rely on that.
IRFunction functionOf(const std::vector<std::string>& texts) {
    IRFunction function("f");
    IRBasicBlock& block = function.addBlock(1);
    for (const std::string& text : texts) {
        block.addInstruction(text, false);
    }
    return function;
}

// Lists the names in the order of their numbers as "spelling:kind:type ", with a blank after each.
// A name of type None shows nothing after the second colon, as in "_t0:temporary: ".
std::string namesOf(const IRFunction& function) {
    std::string listed;
    for (std::uint32_t i = 0; i < function.names().size(); ++i) {
        const IRName& name = function.names()[i];
        const char* kind = name.kind == IRNameKind::Parameter   ? "parameter"
                           : name.kind == IRNameKind::Temporary ? "temporary"
                                                                : "local";
        listed += name.spelling + ":" + kind + ":" + std::string(typeSpelling(name.type)) + " ";
    }
    return listed;
}

// Numbers follow first appearance, and a later use finds the number already given. Here only the
// parameters state a type, so the other names stay untyped.
TEST(IRNameTable, EachNameIsNumberedOnceWithItsKind) {
    const IRFunction function =
        functionOf({"param int n", "param double d", "_t0 = n + 1", "n = _t0", "a[n] = _t0",
                    "_t10 = a[2]", "_t = d", "x = call g, 0"});
    // A temporary is _t followed by digits, so _t10 is one and a bare _t is a local. The called
    // function g is missing from the list: it is not a name of this table.
    EXPECT_EQ(namesOf(function), "n:parameter:int d:parameter:double _t0:temporary: "
                                 "a:local: _t10:temporary: _t:local: x:local: ");
    const auto& instructions = function.getBlocks()[0].getInstructions();
    // n, in a parameter, an operation, a copy and an index, is one name.
    EXPECT_EQ(instructions[2].left.number, instructions[0].result.number);
    EXPECT_EQ(instructions[3].result.number, instructions[0].result.number);
    // For an element, index holds the number of the name used as index, and indexKind says that it
    // is to be read that way.
    EXPECT_EQ(instructions[4].result.kind, IRRefKind::Element);
    EXPECT_EQ(instructions[4].result.indexKind, IRRefKind::Name);
    EXPECT_EQ(instructions[4].result.index, instructions[0].result.number);
    EXPECT_EQ(instructions[4].operation, IROperation::ElementStore);
    // The text matcher calls "_t10 = a[2]" a copy. The model tells it apart as a load by its
    // element operand.
    EXPECT_EQ(instructions[5].operation, IROperation::ElementLoad);
    EXPECT_EQ(instructions[5].left.indexKind, IRRefKind::Integer);
    // An integer index is kept in value and not in the name number.
    EXPECT_EQ(instructions[5].left.value, 2);
}

// Names added without a look-up (the lowering's temporaries) are found by
// every later look-up, in the table and in a copy of it, and keep the
// numbers they were added with.
TEST(IRNameTable, NamesAddedWithoutALookUpAreFoundLater) {
    // number looks a spelling up and adds it if it is new, while add appends at once. Mixing the
    // two must still leave one number for each name.
    IRNameTable names;
    EXPECT_EQ(names.number("n", IRNameKind::Parameter, IRValueType::Int), 0u);
    EXPECT_EQ(names.add("_t0", IRNameKind::Temporary, IRValueType::Int), 1u);
    EXPECT_EQ(names.add("_t1", IRNameKind::Temporary, IRValueType::None), 2u);
    // Copied before any look-up has followed the two adds, so the copy has to find _t0 and _t1 by
    // itself.
    const IRNameTable copy(names);
    EXPECT_EQ(names.find("_t0"), std::optional<std::uint32_t>(1));
    EXPECT_EQ(names.add("_t2", IRNameKind::Temporary, IRValueType::Double), 3u);
    // _t2 already exists, so its number comes back and the Local and Int passed here change
    // nothing: its type is still Double below.
    EXPECT_EQ(names.number("_t2", IRNameKind::Local, IRValueType::Int), 3u);
    // _t1 was added with type None, and this look-up fills it in as Boolean. A known type is kept,
    // an unknown one is completed.
    EXPECT_EQ(names.number("_t1", IRNameKind::Local, IRValueType::Boolean), 2u);
    EXPECT_EQ(names[2].type, IRValueType::Boolean);
    EXPECT_EQ(names[3].type, IRValueType::Double);
    EXPECT_EQ(names.number("x", IRNameKind::Local, IRValueType::Int), 4u);
    EXPECT_EQ(names.size(), 5u);
    // The copy knows what was there when it was made and nothing added to the original later:
    // three names against five.
    EXPECT_EQ(copy.find("_t1"), std::optional<std::uint32_t>(2));
    EXPECT_EQ(copy.find("_t2"), std::nullopt);
    EXPECT_EQ(copy.size(), 3u);
}

TEST(IRRef, LiteralsReadFromTextCarryTheirValues) {
    // The expected value is the number itself, 1 or 0 for a boolean, and the character code after
    // its escape is resolved. Doubles and strings leave it at 0.
    struct Case {
        const char* text;
        IRRefKind kind;
        IRValueType type;
        std::int64_t value;
    };
    // The backslashes are doubled for C++, so "'\\n'" is the four-character IR literal '\n', whose
    // value is the single newline character.
    const std::vector<Case> cases = {
        {"42", IRRefKind::Integer, IRValueType::Int, 42},
        {"-7", IRRefKind::Integer, IRValueType::Int, -7},
        {"true", IRRefKind::Boolean, IRValueType::Boolean, 1},
        {"false", IRRefKind::Boolean, IRValueType::Boolean, 0},
        {"'x'", IRRefKind::Character, IRValueType::Character, 'x'},
        {"'\\n'", IRRefKind::Character, IRValueType::Character, '\n'},
        {"'\\''", IRRefKind::Character, IRValueType::Character, '\''},
        {"'\\\\'", IRRefKind::Character, IRValueType::Character, '\\'},
        {"2.5", IRRefKind::Double, IRValueType::Double, 0},
        {"\"a b\"", IRRefKind::String, IRValueType::String, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // An argument has one operand, held in left, which makes arg the shortest way to have a
        // literal read. The function stays in scope because operand refers into it.
        const IRFunction function = functionOf({std::string("arg ") + c.text});
        const IRRef& operand = function.getBlocks()[0].getInstructions()[0].left;
        EXPECT_EQ(operand.kind, c.kind);
        EXPECT_EQ(operand.type, c.type);
        EXPECT_EQ(operand.value, c.value);
        // Reading the value must not lose the spelling: the text comes back as it was written,
        // quotes and escapes included.
        EXPECT_EQ(function.operandText(operand), c.text);
        // The back end reads the value from the structured form, never the text.
        StructuredInstruction structured;
        structuredInstruction(function.getTables(), function.getBlocks()[0].getInstructions()[0],
                              structured);
        EXPECT_EQ(structured.left.value, c.value);
    }
}

// An element's integer index carries its value into the structured form
// too; a name index has none.
TEST(IRRef, ElementIndexesCarryTheirValuesIntoTheStructuredForm) {
    // Covers a negative index, one with an explicit plus sign, which reads as 12, and a name.
    const IRFunction function = functionOf({"_t0 = a[-3]", "_t1 = a[+12]", "_t2 = a[i]"});
    const std::vector<std::pair<IROperandKind, std::int64_t>> expected = {
        {IROperandKind::Integer, -3}, {IROperandKind::Integer, 12}, {IROperandKind::Name, 0}};
    // Row i of expected belongs to instruction i of the function.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        StructuredInstruction structured;
        structuredInstruction(function.getTables(), function.getBlocks()[0].getInstructions()[i],
                              structured);
        EXPECT_EQ(structured.left.kind, IROperandKind::Element);
        // The structured form holds the index as an operand of its own, with its own kind and
        // value.
        EXPECT_EQ(structured.left.index.kind, expected[i].first);
        EXPECT_EQ(structured.left.index.value, expected[i].second);
    }
}

// A copy's names and spellings are its own: it prints and takes new text
// after the original is gone.
TEST(IRFunction, ACopyKeepsItsOwnTables) {
    // Declared outside the inner block so that it outlives original. If the copy still referred to
    // tables owned by original, the steps below would read freed memory.
    IRProgram copied;
    {
        IRProgram original;
        IRFunction& function = original.addFunction("f");
        IRBasicBlock& block = function.addBlock(1);
        block.addInstruction("param string s", false);
        block.addInstruction("_t0 = s + \"!\"", false);
        copied = original;
    }
    // A second copy, this time of the function alone. The block added to it must not appear in
    // copied, whose text is checked below and ends with B1.
    IRFunction function = copied.getFunctions()[0];
    IRBasicBlock& added = function.addBlock(2);
    added.addInstruction("return _t0", false);
    // _t0 in the new block finds the number it got in B1, so the copied table still serves
    // look-ups for new text.
    EXPECT_EQ(added.getInstructions()[0].left.number,
              function.getBlocks()[0].getInstructions()[1].result.number);
    IRProgram printed;
    // Assigning over a function that already exists must replace its tables along with its blocks,
    // or B2 would print with the wrong names.
    printed.addFunction("f") = function;
    EXPECT_EQ(copied.toString(), "f:\nB1:\n    param string s\n    _t0 = s + \"!\"\n\n");
    EXPECT_EQ(printed.toString(),
              "f:\nB1:\n    param string s\n    _t0 = s + \"!\"\n\nB2:\n    return _t0\n\n");
}

} // namespace
