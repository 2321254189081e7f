#include "parser/parser.h"

// One pair of parentheses around the operand is allowed, as in "(x)++";
// what is inside must still be a variable or an array element.
bool isIncrementDecrementTarget(const Node* node) {
    if (!node) {
        return false;
    }
    if (node->getNodeKind() == NodeKind::ParenthesizedExpression) {
        if (node->getChildren().size() != 1) {
            return false;
        }
        node = node->getChildren()[0];
    }
    return node->getNodeKind() == NodeKind::Identifier ||
           node->getNodeKind() == NodeKind::ArrayAccess;
}
