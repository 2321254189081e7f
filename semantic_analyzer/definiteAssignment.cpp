// One walk over the reachable statements, with the set of locals assigned
// on every path so far. The set is an array of flags and a log of the slots
// in the order they were set: a branch is analysed from the state before it
// and undone back to it, so no state is ever copied. What branches have in
// common is merged from their logs, and a branch that stands alone (the
// others cannot complete) is simply kept; each logged slot is so carried
// through at most one merge of two or more branches, which keeps the walk
// linear in the size of the function.
#include "semantic_analyzer/definiteAssignment.h"

#include "semantic_analyzer/variableReads.h"

#include <algorithm>
#include <tuple>

namespace {

bool isEarlier(const Node& a, const Node& b) {
    return std::make_tuple(a.getLine(), a.getRange().firstColumn) <
           std::make_tuple(b.getLine(), b.getRange().firstColumn);
}

class AssignmentWalk {
public:
    AssignmentWalk(const LocalVariables& locals, const FlowCompletion& completion)
        : locals(locals), completion(completion), assigned(locals.variables().size(), false),
          firstUnsafeRead(locals.variables().size(), nullptr),
          branchCount(locals.variables().size(), 0) {}

    std::vector<const Node*> run(const Node& function);

private:
    // The loop a break leaves. For a loop only a break ends, `common` is
    // the height of the log below which every break so far saw the same
    // entries, and `lowWater` how far the log has been undone since the
    // last break.
    struct OpenLoop {
        bool endless;
        bool broken;
        std::size_t common;
        std::size_t lowWater;
    };

    // Each is called only for what control can reach.
    void statement(const Node& node);
    void statementList(const Node& list);
    void declaration(const Node& node);
    void conditional(const Node& node);
    void loop(const Node& node, const Node* condition, const Node& body, const Node* update);
    void leaveLoop();
    void reads(const Node& subtree);
    void assign(const std::string& name);
    void assignSlot(std::size_t slot);
    void undoTo(std::size_t height);
    void mergeBranches(const std::vector<const Node*>& branches);

    const LocalVariables& locals;
    const FlowCompletion& completion;
    std::vector<bool> assigned;
    std::vector<std::size_t> log;
    std::vector<OpenLoop> loops;
    std::vector<const Node*> firstUnsafeRead;
    std::vector<int> branchCount;
};

// FunctionDeclaration: Type ParameterList Block
std::vector<const Node*> AssignmentWalk::run(const Node& function) {
    for (std::size_t slot = 0; slot < locals.variables().size(); ++slot) {
        if (locals.variables()[slot].isParameter) {
            assignSlot(slot);
        }
    }
    if (function.getChildren().size() >= 3) {
        statement(*function.getChildren()[2]);
    }
    std::vector<const Node*> found;
    for (const Node* read : firstUnsafeRead) {
        if (read) {
            found.push_back(read);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Node* a, const Node* b) { return isEarlier(*a, *b); });
    return found;
}

void AssignmentWalk::statement(const Node& node) {
    const NodeKind kind = node.getNodeKind();
    const std::vector<Node*>& children = node.getChildren();
    if (kind == NodeKind::Block) {
        if (!children.empty()) {
            statementList(*children[0]);
        }
    } else if (kind == NodeKind::Declaration) {
        declaration(node);
    } else if (kind == NodeKind::Assignment) {
        reads(node);
        if (!children.empty() && children[0]->getNodeKind() == NodeKind::Identifier) {
            assign(children[0]->getStringValue());
        }
    } else if (kind == NodeKind::IfStatement) {
        conditional(node);
    } else if (kind == NodeKind::WhileStatement && children.size() == 2) {
        loop(node, children[0], *children[1], nullptr);
    } else if (kind == NodeKind::ForStatement && children.size() == 4) {
        for (const Node* init : children[0]->getChildren()) {
            statement(*init);
        }
        const std::vector<Node*>& condition = children[1]->getChildren();
        const std::vector<Node*>& update = children[2]->getChildren();
        loop(node, condition.empty() ? nullptr : condition[0], *children[3],
             update.empty() ? nullptr : update[0]);
    } else if (kind == NodeKind::BreakStatement) {
        leaveLoop();
    } else {
        reads(node);
    }
}

void AssignmentWalk::statementList(const Node& list) {
    for (const Node* statement : list.getChildren()) {
        this->statement(*statement);
        if (completion.cannotComplete(*statement)) {
            return;
        }
    }
}

// Declaration: Type (DeclaratorList of Declarator | ArrayDeclarator); each
// declarator reads its initialiser (or size) before its name is assigned.
void AssignmentWalk::declaration(const Node& node) {
    for (const Node* part : node.getChildren()) {
        const std::vector<const Node*> declarators =
            part->getNodeKind() == NodeKind::DeclaratorList
                ? std::vector<const Node*>(part->getChildren().begin(), part->getChildren().end())
                : std::vector<const Node*>{part};
        for (const Node* declarator : declarators) {
            if (declarator->getNodeKind() == NodeKind::Declarator ||
                declarator->getNodeKind() == NodeKind::ArrayDeclarator) {
                reads(*declarator);
                assign(declarator->getStringValue());
            }
        }
    }
}

// Every condition taken is read before any branch; a branch after one whose
// condition is always true is never taken.
void AssignmentWalk::conditional(const Node& node) {
    std::vector<const Node*> branches;
    bool decided = false;
    bool hasElse = false;
    for (const IfBranch& branch : ifBranches(node)) {
        if (decided) {
            break;
        }
        if (branch.condition) {
            reads(*branch.condition);
        }
        branches.push_back(&branch.block);
        decided = isAlwaysTrue(branch.condition);
        hasElse = !branch.condition;
    }
    if (!hasElse && !decided) {
        // The way past every branch assigns nothing.
        const std::size_t start = log.size();
        for (const Node* block : branches) {
            statement(*block);
            undoTo(start);
        }
        return;
    }
    mergeBranches(branches);
}

// After branches one of which is always taken: what every branch that can
// complete assigns.
void AssignmentWalk::mergeBranches(const std::vector<const Node*>& branches) {
    const std::size_t start = log.size();
    std::vector<const Node*> completing;
    for (const Node* block : branches) {
        if (completion.cannotComplete(*block)) {
            statement(*block);
            undoTo(start);
        } else {
            completing.push_back(block);
        }
    }
    if (completing.size() == 1) {
        statement(*completing[0]);
        return;
    }
    std::vector<std::size_t> branchAssignments;
    for (const Node* block : completing) {
        statement(*block);
        branchAssignments.insert(branchAssignments.end(),
                                 log.begin() + static_cast<std::ptrdiff_t>(start), log.end());
        undoTo(start);
    }
    for (std::size_t slot : branchAssignments) {
        ++branchCount[slot];
    }
    for (std::size_t slot : branchAssignments) {
        if (branchCount[slot] == static_cast<int>(completing.size())) {
            assignSlot(slot);
        }
        branchCount[slot] = 0;
    }
}

// The body may run any number of times, so after a loop its condition can
// end, the body assigns nothing; after one only a break ends, what every
// break had. The update reads what the body assigned where nothing but the
// body's end leads to it, and otherwise only what was assigned before.
void AssignmentWalk::loop(const Node& node, const Node* condition, const Node& body,
                          const Node* update) {
    const bool endless = condition ? isAlwaysTrue(condition) : true;
    if (condition) {
        reads(*condition);
    }
    const std::size_t start = log.size();
    const bool bodyEnds = !completion.cannotComplete(body);
    const bool updateFollowsBody = update && bodyEnds && !completion.continues(node);
    if (update && !updateFollowsBody && (bodyEnds || completion.continues(node))) {
        statement(*update);
        undoTo(start);
    }
    loops.push_back({endless, false, start, start});
    statement(body);
    if (updateFollowsBody) {
        statement(*update);
    }
    const OpenLoop ended = loops.back();
    loops.pop_back();
    undoTo(ended.endless && ended.broken ? ended.common : start);
}

void AssignmentWalk::leaveLoop() {
    if (loops.empty() || !loops.back().endless) {
        return;
    }
    OpenLoop& loop = loops.back();
    loop.common = loop.broken ? std::min(loop.common, loop.lowWater) : log.size();
    loop.broken = true;
    loop.lowWater = log.size();
}

void AssignmentWalk::reads(const Node& subtree) {
    forEachRead(subtree, [this](const Node& identifier) {
        const int slot = locals.slotOf(identifier.getStringValue());
        if (slot < 0 || assigned[static_cast<std::size_t>(slot)]) {
            return;
        }
        const Node*& first = firstUnsafeRead[static_cast<std::size_t>(slot)];
        if (!first || isEarlier(identifier, *first)) {
            first = &identifier;
        }
    });
}

void AssignmentWalk::assign(const std::string& name) {
    const int slot = locals.slotOf(name);
    if (slot >= 0) {
        assignSlot(static_cast<std::size_t>(slot));
    }
}

void AssignmentWalk::assignSlot(std::size_t slot) {
    if (!assigned[slot]) {
        assigned[slot] = true;
        log.push_back(slot);
    }
}

void AssignmentWalk::undoTo(std::size_t height) {
    while (log.size() > height) {
        assigned[log.back()] = false;
        log.pop_back();
    }
    if (!loops.empty()) {
        loops.back().lowWater = std::min(loops.back().lowWater, height);
    }
}

} // namespace

std::vector<const Node*> readsBeforeAssignment(const Node& function,
                                               const LocalVariables& locals,
                                               const FlowCompletion& completion) {
    return AssignmentWalk(locals, completion).run(function);
}
