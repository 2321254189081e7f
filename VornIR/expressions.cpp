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

// A conversion node is named after its row of the conversion table.
bool isConversion(const std::string& kind) { return Operators::findConversion(kind) != nullptr; }

bool isIncrementOrDecrement(const std::string& kind) {
    return kind == "PostIncrement" || kind == "PreIncrement" || kind == "PostDecrement" ||
           kind == "PreDecrement";
}

} // namespace

std::string VornIR::expression(Node* node) {
    return foldTree<std::string>(node, operandsOf, [this](Node* operation, Operands operands) {
        return value(operation, operands);
    });
}

// The operands an operator is computed from, lowered by the fold before it:
// the two sides of a binary operation, the one operand of a unary operation
// or a conversion. Every other kind lowers what it holds itself.
std::span<Node* const> VornIR::operandsOf(Node* node) {
    const std::string& kind = node->getKind();
    std::size_t count = 0;
    if (kind == "BinaryOp") {
        count = 2;
    } else if (kind == "UnaryOp" || isConversion(kind)) {
        count = 1;
    }
    requireChildren(node, count);
    return std::span<Node* const>(node->getChildren()).first(count);
}

// The value of one node of an expression, given its operands' values if it
// is an operator.
std::string VornIR::value(Node* node, Operands operands) {
    // The fold lowers operands first, so each operator's own instruction
    // gets its own line; the statement's scope restores the statement's.
    currentLine = node->getLine();
    const std::string& kind = node->getKind();
    if (isLiteral(node)) {
        return literal(node);
    }
    if (kind == "Identifier") {
        return node->getStringValue();
    }
    if (kind == "ParenthesizedExpression") {
        requireChildren(node, 1);
        return expression(node->getChildren()[0]);
    }
    if (kind == "ArrayAccess") {
        return lvalue(node);
    }
    if (kind == "BinaryOp") {
        return binaryOperation(node, operands[0], operands[1]);
    }
    if (kind == "UnaryOp") {
        return unaryOperation(node, operands[0]);
    }
    if (kind == "CastExpression") {
        internalError("CastExpression should have been resolved during semantic analysis.");
    }
    if (isConversion(kind)) {
        return conversion(node, operands[0]);
    }
    if (kind == "CallStatement") {
        return call(node);
    }
    if (kind == "Assignment") {
        assignment(node);
        return lvalue(node->getChildren()[0]);
    }
    if (kind == "CompoundAssignment") {
        compoundAssignment(node);
        return lvalue(node->getChildren()[0]);
    }
    if (isIncrementOrDecrement(kind)) {
        return incrementExpression(node);
    }
    internalError("Unsupported expression node: " + kind);
}

// t = l op r
std::string VornIR::binaryOperation(Node* node, const std::string& left,
                                    const std::string& right) {
    const std::string result = newTemporary();
    emit(result + " = " + left + " " + node->getStringValue() + " " + right);
    return result;
}

// t = op o
std::string VornIR::unaryOperation(Node* node, const std::string& operand) {
    const std::string result = newTemporary();
    emit(result + " = " + node->getStringValue() + " " + operand);
    return result;
}

// t = conversion o
std::string VornIR::conversion(Node* node, const std::string& operand) {
    const std::string result = newTemporary();
    emit(result + " = " + node->getKind() + " " + operand);
    return result;
}

// old = p; new = old op 1; p = new
// The value is the old one for the postfix forms, the new one otherwise.
std::string VornIR::incrementExpression(Node* node) {
    requireChildren(node, 1);
    const std::string place = lvalue(node->getChildren()[0]);
    const std::string before = newTemporary();
    emit(before + " = " + place);
    const std::string after = newTemporary();
    emit(after + " = " + before + " " + updateOperator(node->getKind()) + " 1");
    emit(place + " = " + after);
    return node->getKind().starts_with("Post") ? before : after;
}

// CallStatement: Identifier, ArgumentList
//   arg a1 ... arg an; t = call f, n   (or "call f, n" for a void call)
// Every argument is computed before the first "arg", so a nested call is
// complete before the outer call's arguments are queued.
std::string VornIR::call(Node* node) {
    if (!node->hasChildren()) {
        internalError("CallStatement node has no callee.");
    }
    std::vector<std::string> arguments;
    if (node->getChildren().size() > 1) {
        for (Node* argument : node->getChildren()[1]->getChildren()) {
            arguments.push_back(expression(argument));
        }
    }
    for (const std::string& argument : arguments) {
        emit("arg " + argument);
    }
    const std::string callee = lvalue(node->getChildren()[0]);
    const std::string count = std::to_string(arguments.size());
    if (node->getSemanticType() == "void") {
        emit("call " + callee + ", " + count);
        return "";
    }
    const std::string result = newTemporary();
    emit(result + " = call " + callee + ", " + count);
    return result;
}

// Assignment: target, value
void VornIR::assignment(Node* node) {
    requireChildren(node, 2);
    const std::string place = lvalue(node->getChildren()[0]);
    assign(place, node->getChildren()[1]);
}

// CompoundAssignment ("+=" or "-="): target, value
//   t = place op value; place = t
void VornIR::compoundAssignment(Node* node) {
    requireChildren(node, 2);
    const std::string place = lvalue(node->getChildren()[0]);
    const std::string value = expression(node->getChildren()[1]);
    const std::string result = newTemporary();
    emit(result + " = " + place + " " + node->getStringValue().substr(0, 1) + " " + value);
    emit(place + " = " + result);
}

// A variable or element is never copied into another place in one
// instruction: it goes through a temporary.
void VornIR::assign(const std::string& destination, Node* source) {
    if (isLiteral(source)) {
        emit(destination + " = " + literal(source));
        return;
    }
    const std::string& kind = source->getKind();
    if (kind == "Identifier" || kind == "ArrayAccess") {
        const std::string copy = newTemporary();
        const std::string value = lvalue(source);
        emit(copy + " = " + value);
        emit(destination + " = " + copy);
        return;
    }
    emit(destination + " = " + expression(source));
}

// Identifier | ArrayAccess (name[index]) | ( lvalue )
std::string VornIR::lvalue(Node* node) {
    const std::string& kind = node->getKind();
    if (kind == "Identifier") {
        return node->getStringValue();
    }
    if (kind == "ArrayAccess") {
        requireChildren(node, 2);
        const std::string index = expression(node->getChildren()[1]);
        const std::string name = expression(node->getChildren()[0]);
        return name + "[" + index + "]";
    }
    if (kind == "ParenthesizedExpression") {
        requireChildren(node, 1);
        return lvalue(node->getChildren()[0]);
    }
    internalError("Unsupported lvalue node: " + kind);
}

// The operand that is true exactly when the condition is false: a negated
// comparison, the operand of a "!", or an explicit "t = !v" otherwise.
std::string VornIR::negatedCondition(Node* node) {
    const std::string& kind = node->getKind();
    if (kind == "ParenthesizedExpression") {
        requireChildren(node, 1);
        return negatedCondition(node->getChildren()[0]);
    }
    if (kind == "UnaryOp" && node->getStringValue() == "!") {
        requireChildren(node, 1);
        return expression(node->getChildren()[0]);
    }
    if (kind == "BinaryOp") {
        const Operators::Operator* op = Operators::findBinary(node->getStringValue());
        if (op && !op->negation.empty()) {
            requireChildren(node, 2);
            const std::string left = expression(node->getChildren()[0]);
            const std::string right = expression(node->getChildren()[1]);
            const std::string result = newTemporary();
            currentLine = node->getLine();
            emit(result + " = " + left + " " + std::string(op->negation) + " " + right);
            return result;
        }
    }
    // The negation's temporary is taken before those of the condition.
    const std::string result = newTemporary();
    const std::string value = expression(node);
    emit(result + " = !" + value);
    return result;
}
