// Loops and branches: numbered blocks, "goto" and a conditional jump taken
// when the negated condition holds.
#include "VornIR/VornIR.h"
#include "VornIR/internalError.h"

namespace {

// One arm of an if: its condition and its body.
struct Branch {
    Node* condition;
    Node* body;
    int conditionBlock;
    int bodyBlock;
};

} // namespace

// while (condition) body
//   Bc:   if !condition goto Bd
//   Bc+1: body; goto Bc
//   Bd = Bc+2
void VornIR::visitWhileStatement(Node* node) {
    requireChildren(node, 2);
    const int condition = newBlock();
    const int body = newBlock();
    const int done = newBlock();

    emitLabel(condition);
    emitConditionalJump(negatedCondition(node->getChildren()[0]), done);

    emitLabel(body);
    loops.emplace_back(condition, done);
    visitBlock(node->getChildren()[1]);
    loops.pop_back();
    emitJump(condition);

    emitLabel(done);
}

// for (init; condition; update) body
//   init in the current block
//   Bc:   if !condition goto Bd      (empty without a condition)
//   Bc+1: body; goto Bc+2
//   Bc+2: update; goto Bc
//   Bd = Bc+3
void VornIR::visitForStatement(Node* node) {
    requireChildren(node, 4);
    Node* init = node->getChildren()[0];
    Node* test = node->getChildren()[1];
    Node* step = node->getChildren()[2];
    Node* bodyNode = node->getChildren()[3];

    if (init->hasChildren()) {
        visitStatement(init->getChildren()[0]);
    }
    const int condition = newBlock();
    const int body = newBlock();
    const int update = newBlock();
    const int done = newBlock();

    emitLabel(condition);
    if (test->hasChildren()) {
        emitConditionalJump(negatedCondition(test->getChildren()[0]), done);
    }

    emitLabel(body);
    loops.emplace_back(update, done);
    visitBlock(bodyNode);
    loops.pop_back();
    emitJump(update);

    emitLabel(update);
    if (step->hasChildren()) {
        visitStatement(step->getChildren()[0]);
    }
    emitJump(condition);

    emitLabel(done);
}

// if (c0) b0 elseif (c1) b1 ... else e
//   numbers: done d, body0 d+1, cond1 d+2, body1 d+3, ..., else last
//   the first test goes into the current block; each test jumps to the next
//   test (or the else, or done) when false; each body ends with goto done;
//   the else falls through to done.
void VornIR::visitIfStatement(Node* node) {
    requireChildren(node, 2);
    std::vector<Branch> branches{{node->getChildren()[0], node->getChildren()[1], 0, 0}};
    Node* elseBody = nullptr;
    for (std::size_t i = 2; i < node->getChildren().size(); ++i) {
        Node* child = node->getChildren()[i];
        if (child->getNodeKind() == NodeKind::ElseIfList) {
            for (Node* clause : child->getChildren()) {
                requireChildren(clause, 2);
                branches.push_back({clause->getChildren()[0], clause->getChildren()[1], 0, 0});
            }
        } else if (child->getNodeKind() == NodeKind::ElseClause && child->hasChildren()) {
            elseBody = child->getChildren()[0];
        }
    }

    const int done = newBlock();
    for (std::size_t k = 0; k < branches.size(); ++k) {
        if (k > 0) {
            branches[k].conditionBlock = newBlock();
        }
        branches[k].bodyBlock = newBlock();
    }
    const int elseBlock = elseBody ? newBlock() : done;

    for (std::size_t k = 0; k < branches.size(); ++k) {
        if (k > 0) {
            emitLabel(branches[k].conditionBlock);
        }
        const int next = k + 1 < branches.size() ? branches[k + 1].conditionBlock : elseBlock;
        emitConditionalJump(negatedCondition(branches[k].condition), next);
        emitLabel(branches[k].bodyBlock);
        visitBlock(branches[k].body);
        emitJump(done);
    }
    if (elseBody) {
        emitLabel(elseBlock);
        visitBlock(elseBody);
    }
    emitLabel(done);
}
