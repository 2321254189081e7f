/*
 * Walks a function body once, passing down whether control reaches each statement and handing back
 * whether it goes on after it. Statements that are reached but not passed are kept for
 * cannotComplete, loops with a reached continue for continues. Unreached code is walked too, but
 * with the flag false it leaves no mark in any result. The stack of open loops ties a break or
 * continue to the innermost loop, whose own completion is settled once its body is done.
 */
#include "semantic_analyzer/flowCompletion.h"

bool isAlwaysTrue(const Node* condition) {
    if (!condition) {
        return false;
    }
    const NodeKind kind = condition->getNodeKind();
    return (kind == NodeKind::BooleanLiteral && condition->getBoolValue()) ||
           (kind == NodeKind::IntLiteral && condition->getIntValue() != 0) ||
           (kind == NodeKind::CharacterLiteral && condition->getCharValue() != '\0');
}

std::vector<IfBranch> ifBranches(const Node& ifStatement) {
    const std::vector<Node*>& children = ifStatement.getChildren();
    std::vector<IfBranch> branches;
    if (children.size() >= 2) {
        branches.push_back({children[0], *children[1]});
    }
    for (std::size_t i = 2; i < children.size(); ++i) {
        if (children[i]->getNodeKind() == NodeKind::ElseIfList) {
            for (const Node* clause : children[i]->getChildren()) {
                if (clause->getChildren().size() == 2) {
                    branches.push_back({clause->getChildren()[0], *clause->getChildren()[1]});
                }
            }
        } else if (children[i]->getNodeKind() == NodeKind::ElseClause &&
                   children[i]->hasChildren()) {
            branches.push_back({nullptr, *children[i]->getChildren()[0]});
        }
    }
    return branches;
}

FlowCompletion::FlowCompletion(const Node& body) { bodyCompletes_ = statement(body, true); }

bool FlowCompletion::statement(const Node& node, bool reached) {
    const NodeKind kind = node.getNodeKind();
    const std::vector<Node*>& children = node.getChildren();
    bool completes = reached;
    if (kind == NodeKind::ReturnStatement || kind == NodeKind::ExitStatement) {
        completes = false;
    } else if (kind == NodeKind::BreakStatement || kind == NodeKind::ContinueStatement) {
        // A break that is not reached leaves the loop unmarked, so `while (true) { return; break;
        // }` still cannot complete.
        if (reached && !loops_.empty()) {
            (kind == NodeKind::BreakStatement ? loops_.back().broken : loops_.back().continued) =
                true;
        }
        completes = false;
    } else if (kind == NodeKind::Block && !children.empty()) {
        completes = statementList(*children[0], reached);
    } else if (kind == NodeKind::IfStatement) {
        completes = conditional(node, reached);
    } else if (kind == NodeKind::WhileStatement && children.size() == 2) {
        completes = loop(node, children[0], *children[1], reached);
    } else if (kind == NodeKind::ForStatement && children.size() == 4) {
        const std::vector<Node*>& condition = children[1]->getChildren();
        completes = loop(node, condition.empty() ? nullptr : condition[0], *children[3], reached);
    }
    if (reached && !completes) {
        stuck_.insert(&node);
    }
    return completes;
}

bool FlowCompletion::statementList(const Node& list, bool reached) {
    bool going = reached;
    // Starting as reported in an unreached list keeps nested blocks quiet: only the first dead
    // statement of a reached list is noted. Once going is false, no later statement turns it true
    // again.
    bool reported = !reached;
    for (const Node* statement : list.getChildren()) {
        if (!going && !reported) {
            neverRun_.push_back(statement);
            reported = true;
        }
        going = this->statement(*statement, going);
    }
    return going;
}

// A branch after one whose condition is always true is never taken, and
// neither is the way past all of them.
bool FlowCompletion::conditional(const Node& node, bool reached) {
    bool completes = false;
    bool decided = false;
    bool hasElse = false;
    for (const IfBranch& branch : ifBranches(node)) {
        // The call stands left of the || so that each block is walked even when an earlier one
        // completes.
        completes = statement(branch.block, reached && !decided) || completes;
        decided = decided || isAlwaysTrue(branch.condition);
        hasElse = !branch.condition;
    }
    // In `if (a) return; else if (true) return;` decided rules out the way past, so the whole
    // statement cannot complete.
    return reached && (completes || (!hasElse && !decided));
}

// A loop whose condition may be false completes by it; one whose condition
// is always true only by a break.
bool FlowCompletion::loop(const Node& node, const Node* condition, const Node& body,
                          bool reached) {
    // A missing condition makes the loop endless, though isAlwaysTrue gives false for null, as an
    // else needs.
    const bool endless = condition ? isAlwaysTrue(condition) : true;
    loops_.push_back({false, false});
    // The body's own result is dropped: its end leads back into the loop, not out of it.
    statement(body, reached);
    const OpenLoop ended = loops_.back();
    loops_.pop_back();
    if (ended.continued) {
        continued_.insert(&node);
    }
    return reached && (!endless || ended.broken);
}
