#include "semantic_analyzer/variableReads.h"

#include <vector>

namespace {

// Pushes what `node` reads below it, the last child first so that the
// walk meets them in source order. A call's callee is no read; a plain
// assignment writes its target, of an element reading only the index.
void pushReadChildren(const Node& node, std::vector<const Node*>& pending) {
    const std::vector<Node*>& children = node.getChildren();
    const NodeKind kind = node.getNodeKind();
    for (std::size_t i = children.size(); i-- > 0;) {
        const Node* child = children[i];
        if (i == 0 && kind == NodeKind::CallStatement) {
            continue;
        }
        if (i == 0 && kind == NodeKind::Assignment) {
            if (child->getNodeKind() == NodeKind::ArrayAccess) {
                const std::vector<Node*>& access = child->getChildren();
                for (std::size_t j = access.size(); j-- > 1;) {
                    pending.push_back(access[j]);
                }
            }
            continue;
        }
        pending.push_back(child);
    }
}

} // namespace

void forEachRead(const Node& subtree, const std::function<void(const Node&)>& read) {
    std::vector<const Node*> pending = {&subtree};
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        if (node->getNodeKind() == NodeKind::Identifier) {
            read(*node);
        }
        pushReadChildren(*node, pending);
    }
}
