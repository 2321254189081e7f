// Which operand types each operator takes, and what type it gives. Each
// case types "(v op v);" or "(op v);" with a variable v of the operand type.

#include "treeBuilder.h"

#include <map>

namespace {

// Each table row becomes one test: the operator is applied to variables of the row's type, the
// tree is analysed as a statement in main, and the error text and the types left on the nodes are
// compared. A row with an empty result type expects a refusal, so one table holds both outcomes.
// The two tests at the end cover what equal operands cannot: operands of different types, and an
// error underneath further operators. The names in this map must be declared with these types
// where the statement is analysed.
const std::map<std::string, std::string> VARIABLE_OF_TYPE = {
    {"int", "i"}, {"double", "d"}, {"boolean", "b"}, {"character", "c"}, {"string", "s"},
};

// The operand type must be a key of VARIABLE_OF_TYPE, since the tests look it up with at(), which
// throws on an unknown one.
struct OperatorCase {
    std::string op;
    std::string operandType;
    std::string resultType; // empty: the operator is refused
};

// GoogleTest uses this to name the row in a failure, as in "+ on boolean", instead of dumping its
// bytes.
std::ostream& operator<<(std::ostream& out, const OperatorCase& c) {
    return out << c.op << " on " << c.operandType;
}

// The complete expected output, line end included. It is compared as a whole, so a second message
// after the refusal would fail the test too.
std::string refusal(const OperatorCase& c) {
    return "Semantic error at line 1: Operator '" + c.op + "' cannot be applied to type '" +
           c.operandType + "'.\n";
}

class BinaryOperatorTyping : public SemanticTest,
                             public testing::WithParamInterface<OperatorCase> {};

TEST_P(BinaryOperatorTyping, TypesOrRefusesTheOperation) {
    const OperatorCase& c = GetParam();
    const std::string& name = VARIABLE_OF_TYPE.at(c.operandType);
    // Two separate identifier nodes of the same name, so each operand is a node of its own in the
    // tree.
    Node* operation = tree::binary(c.op, tree::identifier(name), tree::identifier(name));

    // Has to run before the types are read, because the analysis is what writes them onto the
    // nodes.
    const std::string errors = analyzeInMain({tree::parenthesized(operation)});

    EXPECT_EQ(errors, c.resultType.empty() ? refusal(c) : "");
    // For a refused operator this compares with the empty text, so the node must be left without a
    // type. The operand below keeps its type in either case.
    EXPECT_EQ(operation->getSemanticType(), c.resultType);
    EXPECT_EQ(operation->getChildren()[0]->getSemanticType(), c.operandType);
}

// Not every pair has a row: "-" on int, for instance, is not tried here. A changed typing rule may
// therefore need a new row before a test notices it.
INSTANTIATE_TEST_SUITE_P(
    Operators, BinaryOperatorTyping,
    testing::Values(
        // Arithmetic: every number type; "+" also concatenates strings.
        OperatorCase{"+", "int", "int"}, OperatorCase{"+", "double", "double"},
        OperatorCase{"+", "character", "character"}, OperatorCase{"+", "string", "string"},
        OperatorCase{"+", "boolean", ""}, OperatorCase{"-", "double", "double"},
        OperatorCase{"-", "string", ""}, OperatorCase{"-", "boolean", ""},
        OperatorCase{"*", "character", "character"}, OperatorCase{"*", "string", ""},
        OperatorCase{"/", "int", "int"}, OperatorCase{"/", "boolean", ""},
        OperatorCase{"/", "string", ""},
        // Logical operators: flags and integer values (characters too) only.
        OperatorCase{"&&", "boolean", "boolean"}, OperatorCase{"&&", "int", "int"},
        OperatorCase{"&&", "character", "character"}, OperatorCase{"&&", "double", ""},
        OperatorCase{"&&", "string", ""}, OperatorCase{"||", "character", "character"},
        OperatorCase{"||", "boolean", "boolean"}, OperatorCase{"||", "double", ""},
        // Comparisons keep the operand type, except doubles and strings,
        // which compare to a boolean flag.
        OperatorCase{"<", "int", "int"}, OperatorCase{"!=", "character", "character"},
        OperatorCase{">=", "boolean", "boolean"}, OperatorCase{"<", "double", "boolean"},
        OperatorCase{">", "double", "boolean"}, OperatorCase{"==", "string", "boolean"},
        OperatorCase{"<=", "string", "boolean"}, OperatorCase{"==", "double", "boolean"}));

class UnaryOperatorTyping : public SemanticTest,
                            public testing::WithParamInterface<OperatorCase> {};

TEST_P(UnaryOperatorTyping, TypesOrRefusesTheOperation) {
    const OperatorCase& c = GetParam();
    // The same check with one operand; refusal() serves both, as the message does not depend on
    // the number of operands.
    Node* operation = tree::unary(c.op, tree::identifier(VARIABLE_OF_TYPE.at(c.operandType)));

    const std::string errors = analyzeInMain({tree::parenthesized(operation)});

    EXPECT_EQ(errors, c.resultType.empty() ? refusal(c) : "");
    EXPECT_EQ(operation->getSemanticType(), c.resultType);
}

// "!" keeps the operand's type, so on an int it gives an int and not a boolean.
INSTANTIATE_TEST_SUITE_P(
    Operators, UnaryOperatorTyping,
    testing::Values(OperatorCase{"-", "int", "int"}, OperatorCase{"-", "double", "double"},
                    OperatorCase{"-", "character", "character"}, OperatorCase{"-", "boolean", ""},
                    OperatorCase{"-", "string", ""}, OperatorCase{"+", "double", "double"},
                    OperatorCase{"+", "boolean", ""}, OperatorCase{"!", "boolean", "boolean"},
                    OperatorCase{"!", "int", "int"}, OperatorCase{"!", "double", ""},
                    OperatorCase{"!", "character", "character"}, OperatorCase{"!", "string", ""}));

// "&&" takes neither a double nor a string, so both complaints would be possible. Only the
// mismatch may appear.
TEST_F(SemanticTest, OperandsOfDifferentTypesAreReportedBeforeTheOperator) {
    Node* operation = tree::binary("&&", tree::identifier("d"), tree::identifier("s"));

    const std::string errors = analyzeInMain({tree::parenthesized(operation)});

    EXPECT_EQ(errors, "Semantic error at line 1: Different types of operands can't be used in "
                      "the binary operation. Left operand type: 'double', right operand "
                      "type: 'string'.\n");
    EXPECT_FALSE(operation->hasSemanticType());
}

TEST_F(SemanticTest, AFailedOperandAddsNoSecondMessage) {
    // -(true) is refused once; the sum, the negation and the comparison
    // above it stay silent.
    Node* negation = tree::unary("-", tree::boolean(true));
    // The left side is an int and the right side has no type after its refusal. Treating that
    // missing type as a different type would add a mismatch message here.
    Node* sum = tree::binary("+", tree::integer(1), negation);
    // The right operand is valid by itself, so the comparison's missing type can come only from
    // the sum.
    Node* comparison = tree::binary("<", sum, tree::unary("-", tree::identifier("i")));

    const std::string errors = analyzeInMain({tree::parenthesized(comparison)});

    EXPECT_EQ(errors, "Semantic error at line 1: Operator '-' cannot be applied to type "
                      "'boolean'.\n");
    // The missing type is passed upwards: the sum gets none, and so neither does the comparison.
    EXPECT_FALSE(sum->hasSemanticType());
    EXPECT_FALSE(comparison->hasSemanticType());
}

} // namespace
