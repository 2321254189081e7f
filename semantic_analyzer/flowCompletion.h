#pragma once

// Which statements of a function body can complete, that is let control go
// on to what follows them, and so which statements can never run and
// whether the body can reach its end. A condition may go either way unless
// it is a literal that is always true, as in `while (true)`; such a loop
// completes only through a break.

#include "shared/ast/node.h"

#include <unordered_set>
#include <vector>

// Whether a condition is a literal true or a non-zero number.
bool isAlwaysTrue(const Node* condition);

// One way through an if statement: its condition (none for the else) and
// its block.
struct IfBranch {
    const Node* condition;
    const Node& block;
};
// IfStatement: condition Block [ElseIfList of ElseIfClause: condition Block]
// [ElseClause: Block]. Its branches in source order, the else last.
std::vector<IfBranch> ifBranches(const Node& ifStatement);

class FlowCompletion {
public:
    // `body`: the function's Block.
    explicit FlowCompletion(const Node& body);

    bool bodyCompletes() const { return bodyCompletes_; }
    // Whether a statement or block that control can reach cannot complete.
    bool cannotComplete(const Node& statement) const { return stuck_.count(&statement) > 0; }
    // Whether a loop that control can reach has a continue it can reach.
    bool continues(const Node& loop) const { return continued_.count(&loop) > 0; }
    // In each block control can reach, the first statement after one that
    // cannot complete; in source order.
    const std::vector<const Node*>& neverRun() const { return neverRun_; }

private:
    // Each takes whether control can reach the statement and returns
    // whether it can go on after it.
    bool statement(const Node& node, bool reached);
    bool statementList(const Node& list, bool reached);
    bool conditional(const Node& node, bool reached);
    bool loop(const Node& node, const Node* condition, const Node& body, bool reached);

    struct OpenLoop {
        bool broken;
        bool continued;
    };

    std::unordered_set<const Node*> stuck_;
    std::unordered_set<const Node*> continued_;
    std::vector<const Node*> neverRun_;
    std::vector<OpenLoop> loops_;
    bool bodyCompletes_ = true;
};
