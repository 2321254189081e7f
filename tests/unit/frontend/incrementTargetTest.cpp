// Which parenthesised operands "++" and "--" accept.
#include "parser/parser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A new node on every call, so no two trees in the table share a child.
Node* identifier() {
    return new Node("Identifier", "x", 1);
}
Node* arrayAccess() {
    return new Node("ArrayAccess", identifier(), new Node("IntLiteral", 0, 1), 1);
}
// Adds one pair of parentheses; calling it twice builds "((x))".
Node* parenthesized(Node* inner) {
    return new Node("ParenthesizedExpression", inner, 1);
}

// One pair of parentheses may surround the target, and what is inside must itself be an Identifier
// or an ArrayAccess: "(x)" passes, while in "((x))" the inner node is another
// ParenthesizedExpression and fails. The last two rows give the parentheses two children and none,
// shapes that must be refused and not read as if they had exactly one.
TEST(IncrementTarget, AcceptsOnlyVariablesAndElementsUnderOneParenthesis) {
    struct Case {
        std::string description;
        Node* node;
        bool accepted;
    };
    std::vector<Case> cases = {
        {"x", identifier(), true},
        {"a[0]", arrayAccess(), true},
        {"(x)", parenthesized(identifier()), true},
        {"(a[0])", parenthesized(arrayAccess()), true},
        {"((x))", parenthesized(parenthesized(identifier())), false},
        {"(x + 1)", parenthesized(new Node("BinaryOp", std::string("+"), identifier(), 1)), false},
        {"(x = 1)", new Node("Assignment", identifier(), new Node("IntLiteral", 1, 1), 1), false},
        {"1", new Node("IntLiteral", 1, 1), false},
        {"f()", new Node("CallStatement", identifier(), new Node("ArgumentList", 1), 1), false},
        {"() with two children", new Node("ParenthesizedExpression", identifier(), identifier(), 1),
         false},
        {"() with no child", new Node("ParenthesizedExpression", 1), false},
    };
    for (Case& c : cases) {
        // Takes over the raw pointer from the table, so each root is deleted at the end of its own
        // turn.
        std::unique_ptr<Node> owner(c.node);
        EXPECT_EQ(isIncrementDecrementTarget(c.node), c.accepted) << c.description;
    }
    // A null node is a valid argument and simply not a target.
    EXPECT_FALSE(isIncrementDecrementTarget(nullptr));
}

} // namespace
