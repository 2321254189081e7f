/*
 * Gives each distinct name declared in a function one slot, an index into variables_, and counts
 * its reads in the body. Parameters come first, then the declarators found at any depth of the
 * block.
 */
#include "semantic_analyzer/localVariables.h"

#include "semantic_analyzer/variableReads.h"

// FunctionDeclaration: Type ParameterList Block
LocalVariables::LocalVariables(const Node& function) {
    const std::vector<Node*>& parts = function.getChildren();
    if (parts.size() < 3) {
        return;
    }
    for (const Node* parameter : parts[1]->getChildren()) {
        declare(*parameter, true);
    }
    std::vector<const Node*> pending = {parts[2]};
    // The last child is popped first, so body slots do not follow source order: for `int a; int
    // b;` b comes before a.
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        const NodeKind kind = node->getNodeKind();
        if (kind == NodeKind::Declarator || kind == NodeKind::ArrayDeclarator) {
            declare(*node, false);
        }
        pending.insert(pending.end(), node->getChildren().begin(), node->getChildren().end());
    }
    // Counting waits until every declaration has its slot; names without one are skipped.
    forEachRead(*parts[2], [this](const Node& identifier) {
        const int slot = slotOf(identifier.getStringValue());
        if (slot >= 0) {
            ++variables_[static_cast<std::size_t>(slot)].reads;
        }
    });
}

int LocalVariables::slotOf(const std::string& name) const {
    const auto found = slots_.find(name);
    return found == slots_.end() ? -1 : found->second;
}

// A name declared twice is an error the analyser has reported; it keeps
// its first slot.
void LocalVariables::declare(const Node& declaration, bool isParameter) {
    // The size before the push is the new entry's index; a name already present changes neither
    // container.
    const auto [entry, added] =
        slots_.emplace(declaration.getStringValue(), static_cast<int>(variables_.size()));
    if (added) {
        variables_.push_back({&declaration, isParameter, 0});
    }
}
