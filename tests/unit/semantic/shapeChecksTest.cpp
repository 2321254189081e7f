// Tree shapes the parser never builds: the analyser's guards report them, or
// for the shapes it cannot go on from, write an internal error and abort.

#include "treeBuilder.h"

#include <functional>

namespace {

struct ShapeCase {
    std::string name;
    std::function<Node*()> statement;
    std::string message;
};

// GoogleTest prints a parameter through this operator when it names or fails a case; without it
// the struct would be shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const ShapeCase& c) { return out << c.name; }

class ReportedShape : public SemanticTest, public testing::WithParamInterface<ShapeCase> {};

TEST_P(ReportedShape, IsReportedAtItsLine) {
    const ShapeCase& c = GetParam();
    EXPECT_EQ(analyzeInMain({c.statement()}), "Semantic error at line 7: " + c.message + "\n");
}

// Adds whatever children it is given, in order, with no check of their count or kinds, so a case
// can leave one out or swap two.
Node* statementWith(const std::string& kind, std::initializer_list<Node*> children) {
    Node* node = new Node(kind, 7);
    for (Node* child : children) {
        node->addChild(child);
    }
    return node;
}

Node* valueStatement(Node* expression) { return tree::parenthesized(expression); }

INSTANTIATE_TEST_SUITE_P(
    Shapes, ReportedShape,
    testing::Values(
        ShapeCase{"DeclarationWithoutDeclarators",
                  [] { return statementWith("Declaration", {tree::type("int")}); },
                  "Malformed declaration."},
        ShapeCase{"DeclarationWithoutType",
                  [] {
                      // There are two children, as in a good declaration, but in swapped order, so
                      // a check of the count alone would let this pass.
                      return statementWith("Declaration",
                                           {new Node("DeclaratorList", 7), tree::type("int")});
                  },
                  "Malformed declaration."},
        ShapeCase{"DeclarationOfUnknownDeclarator",
                  [] { return statementWith("Declaration", {tree::type("int"), tree::integer(1)}); },
                  "Malformed declaration."},
        ShapeCase{"AssignmentWithoutValue",
                  [] { return statementWith("Assignment", {tree::identifier("i")}); },
                  "Malformed assignment."},
        ShapeCase{"PrintWithoutArgumentList",
                  [] { return statementWith("PrintStatement", {tree::integer(1)}); },
                  "Malformed print statement."},
        ShapeCase{"EmptyParentheses",
                  [] { return new Node("ParenthesizedExpression", 7); },
                  "Invalid empty parenthesized expression."},
        ShapeCase{"UnaryWithTwoOperands",
                  [] {
                      Node* node = new Node("UnaryOp", "-", 7);
                      // addChild hands back the node it was called on, so the chained calls give
                      // the one operator two operands.
                      return valueStatement(
                          node->addChild(tree::integer(1))->addChild(tree::integer(2)));
                  },
                  "Invalid unary expression."},
        ShapeCase{"BinaryWithOneOperand",
                  [] {
                      // This constructor takes only the left operand; tree::binary adds the right
                      // one in a separate step, which is left out here.
                      return valueStatement(new Node("BinaryOp", "+", tree::integer(1), 7));
                  },
                  "Invalid binary expression."},
        ShapeCase{"CastWithoutOperand",
                  [] {
                      Node* cast = new Node("CastExpression", tree::type("double"), 7);
                      return tree::declare("double", "x", cast, 3);
                  },
                  "Invalid cast expression."}));

// Unlike in ShapeCase, the message is a regular expression, since a death test matches a pattern;
// that is why its full stops are escaped.
struct InternalErrorCase {
    std::string name;
    std::function<Node*()> statement;
    std::string message;
};

std::ostream& operator<<(std::ostream& out, const InternalErrorCase& c) { return out << c.name; }

// A value-parameterized fixture has one parameter type, so these cases need a class beside
// ReportedShape.
class InternalError : public SemanticTest,
                      public testing::WithParamInterface<InternalErrorCase> {};

TEST_P(InternalError, AbortsWithItsMessage) {
    const InternalErrorCase& c = GetParam();
    // In this style the child process starts the test binary anew and runs this test up to the
    // death statement, instead of going on from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The fixture owns the tree; root is only borrowed. Filing the symbols stays outside the death
    // statement, so an abort there would not count as the expected one.
    Node* root = prepare(mainProgram({c.statement()}));
    // The statement runs in the child, so the abort does not end the test run. The pattern wants
    // the message at the start of the child's standard error and a newline right after it.
    EXPECT_DEATH(SemanticAnalyzer(table).analyze(root), "^Internal error: " + c.message + "\n");
}

// Wraps a bad declarator in an otherwise well-formed declaration, so that the analyser gets as far
// as the declarator itself.
Node* declaration(Node* declarator) {
    return new Node("Declaration", tree::type("int"),
                    new Node("DeclaratorList", declarator, 1), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, InternalError,
    testing::Values(
        InternalErrorCase{"DeclaratorWithoutInitializer",
                          [] { return declaration(new Node("Declarator", "x", 1)); },
                          "Declarator node has no children\\."},
        InternalErrorCase{"InitializerWithoutValue",
                          [] {
                              // The Initializer node is there but has no child, one level deeper
                              // than the case before.
                              return declaration(
                                  new Node("Declarator", "x", new Node("Initializer", 1), 1));
                          },
                          "Initializer node is malformed\\."},
        InternalErrorCase{"InitializerOfOtherKind",
                          [] {
                              // Here the declarator does have a child, but a literal stands where
                              // the Initializer belongs; the same message covers both faults.
                              return declaration(
                                  new Node("Declarator", "x", tree::integer(1), 1));
                          },
                          "Initializer node is malformed\\."},
        InternalErrorCase{"ArrayWithoutSize",
                          [] {
                              // An ArrayDeclarator hangs directly under its Declaration, with no
                              // DeclaratorList between, so the declaration helper does not fit
                              // here.
                              return new Node("Declaration", tree::type("int"),
                                              new Node("ArrayDeclarator", "a", 1), 1);
                          },
                          "ArrayDeclarator node has no children\\."},
        InternalErrorCase{"IdentifierWithoutName",
                          [] { return tree::parenthesized(tree::identifier("")); },
                          "Identifier node has no name\\."},
        InternalErrorCase{"ElementOfNoArray",
                          [] {
                              // tree::element puts an Identifier first; here a literal takes its
                              // place, while the index is in order.
                              return tree::parenthesized(
                                  new Node("ArrayAccess", tree::integer(1), tree::integer(0), 1));
                          },
                          "Array access has no array identifier\\."},
        InternalErrorCase{"CallOfNoName",
                          [] {
                              // The argument list is present though empty, so the callee is the
                              // one thing wrong with this call.
                              return new Node("CallStatement", tree::integer(1),
                                              tree::arguments({}), 1);
                          },
                          "Function call has no function name\\."}));

TEST_F(SemanticTest, FunctionWithoutReturnTypeAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Node* function = new Node("FunctionDeclaration", "f", new Node("ParameterList", 1), 1);
    // The tree does not go through prepare, because fileFunction reads the children 0, 1 and 2 of
    // a function and this one has a single child. The test therefore owns the root itself, and the
    // analyser runs with an empty table.
    std::unique_ptr<Node> root(tree::program({function}));
    EXPECT_DEATH(SemanticAnalyzer(table).analyze(root.get()),
                 "^Internal error: FunctionDeclaration node has no type child\\.\n");
}

} // namespace
