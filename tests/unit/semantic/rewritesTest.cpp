// The two rewrites the lowering depends on: casts become conversion nodes in
// place, and print arguments other than strings are wrapped in conversions.

#include "treeBuilder.h"

namespace {

// The tests build a small tree, keep pointers to its nodes, analyse it and then look at the same
// nodes again, so they can tell a node changed in place from one that was replaced. Accepted and
// refused casts each have a table whose rows supply the target type and a function that makes the
// operand. The print tests follow the argument list in the same way, including where the analysis
// stops at an error.
struct CastCase {
    std::string target;
    Node* (*operand)();
    std::string conversion;
    std::string sourceType;
};

// Names the row in a failure by its conversion, which is different in each row.
std::ostream& operator<<(std::ostream& out, const CastCase& c) { return out << c.conversion; }

class CastRewrite : public SemanticTest, public testing::WithParamInterface<CastCase> {};

TEST_P(CastRewrite, TurnsTheCastIntoItsConversionInPlace) {
    const CastCase& c = GetParam();
    // The operand is made here, inside the running test, so each test has a fresh node. Its
    // pointer is kept for the comparison after the analysis.
    Node* operand = c.operand();
    Node* cast = tree::cast(c.target, operand);
    Node* declaration = tree::declare(c.target, "x", cast);

    EXPECT_EQ(analyzeInMain({declaration}), "");

    // Walks down from the declaration to the node that holds the cast. Finding the same pointer
    // there shows that the parent was not given a new node.
    Node* initializer = declaration->getChildren()[1]->getChildren()[0]->getChildren()[0];
    ASSERT_EQ(initializer->getChildren()[0], cast);
    EXPECT_EQ(cast->getKind(), c.conversion);
    EXPECT_EQ(cast->getSemanticType(), c.target);
    // A cast starts with two children, as the refused casts below still show, and a conversion
    // keeps only the operand. The size is asserted first because the next check indexes the list.
    ASSERT_EQ(cast->getChildren().size(), 1u);
    EXPECT_EQ(cast->getChildren()[0], operand);
    EXPECT_EQ(operand->getSemanticType(), c.sourceType);
}

// The lambdas capture nothing, so they convert to the plain function pointer in CastCase.
INSTANTIATE_TEST_SUITE_P(
    Conversions, CastRewrite,
    testing::Values(
        CastCase{"double", [] { return tree::integer(3); }, "inttodouble", "int"},
        CastCase{"character", [] { return tree::identifier("i"); }, "inttochar", "int"},
        CastCase{"int", [] { return tree::character('A'); }, "chartoint", "character"},
        CastCase{"string", [] { return tree::integer(7); }, "inttostring", "int"},
        CastCase{"string", [] { return tree::decimal(2.5); }, "doubletostring", "double"},
        CastCase{"string", [] { return tree::identifier("b"); }, "booltostring", "boolean"},
        CastCase{"string", [] { return tree::identifier("c"); }, "chartostring", "character"}));

// Here the row gives the full error text instead of a conversion, as nothing is rewritten.
struct RefusedCastCase {
    std::string target;
    Node* (*operand)();
    std::string errors;
};

std::ostream& operator<<(std::ostream& out, const RefusedCastCase& c) { return out << c.errors; }

class RefusedCast : public SemanticTest, public testing::WithParamInterface<RefusedCastCase> {};

TEST_P(RefusedCast, LeavesTheCastAsItIs) {
    const RefusedCastCase& c = GetParam();
    Node* cast = tree::cast(c.target, c.operand());

    EXPECT_EQ(analyzeInMain({tree::declare(c.target, "x", cast)}), c.errors);
    // Kind, child count and missing type together show that the cast was not left half rewritten.
    EXPECT_EQ(cast->getKind(), "CastExpression");
    EXPECT_EQ(cast->getChildren().size(), 2u);
    EXPECT_FALSE(cast->hasSemanticType());
}

// Even a cast from int to int is refused. In the last row the operand itself is in error, and only
// that error appears, with no complaint about the cast.
INSTANTIATE_TEST_SUITE_P(
    Conversions, RefusedCast,
    testing::Values(
        RefusedCastCase{"int", [] { return tree::integer(5); },
                        "Semantic error at line 1: Cannot cast from type 'int' to type 'int'.\n"},
        RefusedCastCase{"int", [] { return tree::decimal(2.5); },
                        "Semantic error at line 1: Cannot cast from type 'double' to type "
                        "'int'.\n"},
        RefusedCastCase{"boolean", [] { return tree::integer(1); },
                        "Semantic error at line 1: Cannot cast from type 'int' to type "
                        "'boolean'.\n"},
        RefusedCastCase{"double", [] { return tree::identifier("s"); },
                        "Semantic error at line 1: Cannot cast from type 'string' to type "
                        "'double'.\n"},
        RefusedCastCase{"int", [] { return tree::identifier("y"); },
                        "Semantic error at line 1: Undeclared identifier: 'y'.\n"}));

TEST_F(SemanticTest, PrintWrapsEveryArgumentButStrings) {
    Node* label = tree::text("n = ");
    Node* number = tree::integer(3);
    Node* flag = tree::identifier("b");
    Node* statement = tree::print({label, number, flag});

    EXPECT_EQ(analyzeInMain({statement}), "");

    // Read after the analysis, so the list shows the wrapped arguments. The label must be the very
    // node passed in, not a copy or a wrapper.
    const auto& arguments = statement->getChildren()[0]->getChildren();
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(arguments[0], label);
    EXPECT_EQ(label->getSemanticType(), "string");
    const std::pair<Node*, std::string> wrapped[] = {{number, "inttostring"},
                                                     {flag, "booltostring"}};
    // The label takes position 0, so entry k belongs to argument k + 1: the number is at 1 and the
    // flag at 2.
    for (std::size_t k = 0; k < 2; ++k) {
        Node* conversion = arguments[k + 1];
        EXPECT_EQ(conversion->getKind(), wrapped[k].second);
        EXPECT_EQ(conversion->getSemanticType(), "string");
        // The literal's value stays on the wrapped node and is not carried up to the conversion.
        EXPECT_FALSE(conversion->hasValue());
        ASSERT_EQ(conversion->getChildren().size(), 1u);
        EXPECT_EQ(conversion->getChildren()[0], wrapped[k].first);
    }
    // Wrapping must not alter the originals: only the conversion above them has type string.
    EXPECT_EQ(number->getSemanticType(), "int");
    EXPECT_EQ(flag->getSemanticType(), "boolean");
}

TEST_F(SemanticTest, PrintStopsAtTheFirstArgumentInError) {
    // The first argument is already wrapped; the third is never looked at.
    Node* last = tree::decimal(2.5);
    // The error stands in the middle, so one statement shows an argument handled before it and one
    // left alone after it.
    Node* statement = tree::print({tree::integer(1), tree::identifier("y"), last});

    EXPECT_EQ(analyzeInMain({statement}), "Semantic error at line 1: Undeclared identifier: 'y'.\n");

    const auto& arguments = statement->getChildren()[0]->getChildren();
    EXPECT_EQ(arguments[0]->getKind(), "inttostring");
    // The failing argument keeps its kind, so no conversion was put around it.
    EXPECT_EQ(arguments[1]->getKind(), "Identifier");
    EXPECT_EQ(arguments[2], last);
    // A visited literal would have received a type, so the missing one shows that the analysis
    // stopped earlier.
    EXPECT_FALSE(last->hasSemanticType());
}

} // namespace
