#include "shared/ast/node.h"

#include <algorithm>
#include <deque>
#include <utility>

Node::Node(NodeKindName kind, ValueType valueType, int line)
    : kind(kind.kind()), kindName(&kind.name()), semanticType(untyped()), line(line),
      valueType(valueType) {}

const std::string* Node::untyped() {
    static const std::string* const none = interned("");
    return none;
}

// The vocabulary is a handful of type names: a look along it costs less than
// hashing the text. A deque never moves what it holds.
const std::string* Node::interned(const std::string& text) {
    static std::deque<std::string> texts;
    const auto found = std::find(texts.begin(), texts.end(), text);
    return found != texts.end() ? &*found : &texts.emplace_back(text);
}

Node::Node(NodeKindName kind, int line) : Node(kind, ValueType::None, line) {}

Node::Node(NodeKindName kind, const std::string& value, int line)
    : Node(kind, ValueType::String, line) {
    stringValue = value;
}

Node::Node(NodeKindName kind, const char* value, int line) : Node(kind, ValueType::String, line) {
    stringValue = value ? value : "";
}

Node::Node(NodeKindName kind, int value, int line) : Node(kind, ValueType::Int, line) {
    intValue = value;
}

Node::Node(NodeKindName kind, double value, int line) : Node(kind, ValueType::Double, line) {
    doubleValue = value;
}

Node::Node(NodeKindName kind, char value, int line) : Node(kind, ValueType::Char, line) {
    charValue = value;
}

Node::Node(NodeKindName kind, bool value, int line) : Node(kind, ValueType::Bool, line) {
    boolValue = value;
}

Node::Node(NodeKindName kind, Node* child, int line) : Node(kind, ValueType::None, line) {
    addChild(child);
}

Node::Node(NodeKindName kind, const std::string& value, Node* child, int line)
    : Node(kind, value, line) {
    addChild(child);
}

Node::Node(NodeKindName kind, const std::string& value, Node* left, Node* right, int line)
    : Node(kind, value, line) {
    children.reserve(2);
    addChild(left);
    addChild(right);
}

Node::Node(NodeKindName kind, Node* left, Node* right, int line)
    : Node(kind, ValueType::None, line) {
    children.reserve(2);
    addChild(left);
    addChild(right);
}

Node::Node(NodeKindName kind, Node* a, Node* b, Node* c, int line)
    : Node(kind, ValueType::None, line) {
    children.reserve(3);
    addChild(a);
    addChild(b);
    addChild(c);
}

// The subtree is freed from a work list, not by recursion: a long operator
// chain is as deep as it is long. Each node loses its children to the list
// before it is deleted, so no destructor below this one has work to do.
Node::~Node() {
    std::vector<Node*> pending = std::move(children);
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), node->children.begin(), node->children.end());
        node->children.clear();
        delete node;
    }
}

Node* Node::addChild(Node* child) {
    if (child) {
        children.push_back(child);
    }
    return this;
}

void Node::removeChild(std::size_t index) {
    if (index < children.size()) {
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

Node* Node::replaceChild(std::size_t index, Node* child) {
    if (index >= children.size() || !child) {
        return nullptr;
    }
    Node* previous = children[index];
    children[index] = child;
    return previous;
}
