// Lowering of expressions, calls, places and negated conditions. Evaluation
// is left to right and eager: both operands of "&&" and "||" are computed.
// Operands are lowered before a node takes its own temporary, so inner
// temporaries always have the lower numbers.
//
// Operators are lowered by a fold over the tree, not by recursion: operator
// chains nest without bound, and a long chain is a tree as deep as it is
// long. Everything else lowers what it holds itself: names and literals, or
// whole expressions (a call's arguments) that are folded in turn and nest
// only as deep as the parser lets them.
#include "VornIR/VornIR.h"
#include "VornIR/internalError.h"
#include "shared/ast/treeWalk.h"
#include "shared/operators/operators.h"

namespace {

bool isIncrementOrDecrement(NodeKind kind) {
    return kind == NodeKind::PostIncrement || kind == NodeKind::PreIncrement ||
           kind == NodeKind::PostDecrement || kind == NodeKind::PreDecrement;
}

} // namespace

IRRef VornIR::expression(Node* node) {
    return foldTree<IRRef>(node, operandsOf, [this](Node* operation, Operands operands) {
        return value(operation, operands);
    });
}

// The operands an operator is computed from, lowered by the fold before it:
// the two sides of a binary operation, the one operand of a unary operation
// or a conversion. Every other kind lowers what it holds itself.
std::span<Node* const> VornIR::operandsOf(Node* node) {
    const NodeKind kind = node->getNodeKind();
    std::size_t count = 0;
    if (kind == NodeKind::BinaryOp) {
        count = 2;
    } else if (kind == NodeKind::UnaryOp || kind == NodeKind::Conversion) {
        count = 1;
    }
    requireChildren(node, count);
    return std::span<Node* const>(node->getChildren()).first(count);
}

// The value of one node of an expression, given its operands' values if it
// is an operator.
IRRef VornIR::value(Node* node, Operands operands) {
    // The fold lowers operands first, so each operator's own instruction
    // gets its own line; the statement's scope restores the statement's.
    currentLine = node->getLine();
    const NodeKind kind = node->getNodeKind();
    if (isLiteral(node)) {
        return literal(node);
    }
    if (kind == NodeKind::Identifier) {
        return identifier(node);
    }
    if (kind == NodeKind::ParenthesizedExpression) {
        requireChildren(node, 1);
        return expression(node->getChildren()[0]);
    }
    if (kind == NodeKind::ArrayAccess) {
        return lvalue(node);
    }
    if (kind == NodeKind::BinaryOp) {
        return binaryOperation(node, operands[0], operands[1]);
    }
    if (kind == NodeKind::UnaryOp) {
        return unaryOperation(node, operands[0]);
    }
    if (kind == NodeKind::CastExpression) {
        internalError("CastExpression should have been resolved during semantic analysis.");
    }
    if (kind == NodeKind::Conversion) {
        return conversion(node, operands[0]);
    }
    if (kind == NodeKind::CallStatement) {
        return call(node);
    }
    if (kind == NodeKind::Assignment) {
        assignment(node);
        return lvalue(node->getChildren()[0]);
    }
    if (kind == NodeKind::CompoundAssignment) {
        compoundAssignment(node);
        return lvalue(node->getChildren()[0]);
    }
    if (isIncrementOrDecrement(kind)) {
        return incrementExpression(node);
    }
    internalError("Unsupported expression node: " + node->getKind());
}

// t = l op r
IRRef VornIR::binaryOperation(Node* node, const IRRef& left, const IRRef& right) {
    const Operators::Operator* row = Operators::findBinary(node->getStringValue());
    if (!row) {
        internalError("Unknown binary operator: " + node->getStringValue());
    }
    const IRRef result = newTemporary(node->getSemanticType());
    emitOperation(::binaryOperation(*row), result, left, right);
    return result;
}

// t = op o
IRRef VornIR::unaryOperation(Node* node, const IRRef& operand) {
    const Operators::Operator* row = Operators::findUnary(node->getStringValue());
    if (!row) {
        internalError("Unknown unary operator: " + node->getStringValue());
    }
    const IRRef result = newTemporary(node->getSemanticType());
    emitOperation(::unaryOperation(*row), result, operand);
    return result;
}

// t = conversion o
IRRef VornIR::conversion(Node* node, const IRRef& operand) {
    const IRRef result = newTemporary(node->getSemanticType());
    emitOperation(conversionOperation(*Operators::findConversion(node->getKind())), result,
                  operand);
    return result;
}

// old = p; new = old op 1; p = new
// The value is the old one for the postfix forms, the new one otherwise.
IRRef VornIR::incrementExpression(Node* node) {
    requireChildren(node, 1);
    const IRRef place = lvalue(node->getChildren()[0]);
    const std::string type(typeSpelling(place.type));
    const IRRef before = newTemporary(type);
    emitCopy(before, place);
    const IRRef after = newTemporary(type);
    emitOperation(updateOperation(node->getNodeKind()), after, before, integer(1));
    emitCopy(place, after);
    const NodeKind kind = node->getNodeKind();
    return kind == NodeKind::PostIncrement || kind == NodeKind::PostDecrement ? before : after;
}

// CallStatement: Identifier, ArgumentList
//   arg a1 ... arg an; t = call f, n   (or "call f, n" for a void call)
// Every argument is computed before the first "arg", so a nested call is
// complete before the outer call's arguments are queued.
IRRef VornIR::call(Node* node) {
    if (!node->hasChildren()) {
        internalError("CallStatement node has no callee.");
    }
    std::vector<IRRef> arguments;
    if (node->getChildren().size() > 1) {
        for (Node* argument : node->getChildren()[1]->getChildren()) {
            arguments.push_back(expression(argument));
        }
    }
    for (const IRRef& argument : arguments) {
        emitArgument(argument);
    }
    Node* callee = node->getChildren()[0];
    if (callee->getNodeKind() != NodeKind::Identifier) {
        internalError("Unsupported lvalue node: " + callee->getKind());
    }
    if (node->getSemanticType() == "void") {
        emitCall(callee->getStringValue(), arguments.size());
        return {};
    }
    const IRRef result = newTemporary(node->getSemanticType());
    emitCall(callee->getStringValue(), arguments.size(), result);
    return result;
}

// Assignment: target, value
void VornIR::assignment(Node* node) {
    requireChildren(node, 2);
    const IRRef place = lvalue(node->getChildren()[0]);
    assign(place, node->getChildren()[1]);
}

// CompoundAssignment ("+=" or "-="): target, value
//   t = place op value; place = t
void VornIR::compoundAssignment(Node* node) {
    requireChildren(node, 2);
    const IRRef place = lvalue(node->getChildren()[0]);
    const IRRef value = expression(node->getChildren()[1]);
    const IRRef result = newTemporary(std::string(typeSpelling(place.type)));
    const Operators::Operator* row = Operators::findBinary(node->getStringValue().substr(0, 1));
    if (!row) {
        internalError("Unknown compound assignment: " + node->getStringValue());
    }
    emitOperation(::binaryOperation(*row), result, place, value);
    emitCopy(place, result);
}

// A variable or element is never copied into another place in one
// instruction: it goes through a temporary.
void VornIR::assign(const IRRef& destination, Node* source) {
    if (isLiteral(source)) {
        emitCopy(destination, literal(source));
        return;
    }
    const NodeKind kind = source->getNodeKind();
    if (kind == NodeKind::Identifier || kind == NodeKind::ArrayAccess) {
        const IRRef copy = newTemporary(source->getSemanticType());
        const IRRef value = lvalue(source);
        emitCopy(copy, value);
        emitCopy(destination, copy);
        return;
    }
    emitCopy(destination, expression(source));
}

// Identifier | ArrayAccess (name[index]) | ( lvalue )
IRRef VornIR::lvalue(Node* node) {
    const NodeKind kind = node->getNodeKind();
    if (kind == NodeKind::Identifier) {
        return identifier(node);
    }
    if (kind == NodeKind::ArrayAccess) {
        requireChildren(node, 2);
        const IRRef index = expression(node->getChildren()[1]);
        const IRRef array = expression(node->getChildren()[0]);
        return element(array, index, node->getSemanticType());
    }
    if (kind == NodeKind::ParenthesizedExpression) {
        requireChildren(node, 1);
        return lvalue(node->getChildren()[0]);
    }
    internalError("Unsupported lvalue node: " + node->getKind());
}

// The operand that is true exactly when the condition is false: a negated
// comparison, the operand of a "!", or an explicit "t = !v" otherwise.
IRRef VornIR::negatedCondition(Node* node) {
    const NodeKind kind = node->getNodeKind();
    if (kind == NodeKind::ParenthesizedExpression) {
        requireChildren(node, 1);
        return negatedCondition(node->getChildren()[0]);
    }
    if (kind == NodeKind::UnaryOp && node->getStringValue() == "!") {
        requireChildren(node, 1);
        return expression(node->getChildren()[0]);
    }
    if (kind == NodeKind::BinaryOp) {
        const Operators::Operator* op = Operators::findBinary(node->getStringValue());
        if (op && !op->negation.empty()) {
            requireChildren(node, 2);
            const IRRef left = expression(node->getChildren()[0]);
            const IRRef right = expression(node->getChildren()[1]);
            const IRRef result = newTemporary(node->getSemanticType());
            currentLine = node->getLine();
            emitOperation(::binaryOperation(*Operators::findBinary(op->negation)), result, left,
                          right);
            return result;
        }
    }
    // The negation's temporary is taken before those of the condition.
    const IRRef result = newTemporary("boolean");
    const IRRef value = expression(node);
    IRInstruction negation;
    negation.operation = IROperation::Not;
    negation.type = result.type;
    negation.spacedOperator = false;
    negation.result = result;
    negation.left = value;
    emit(negation);
    return result;
}
