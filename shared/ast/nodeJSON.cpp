// The JSON dump of a tree: one object per node with its kind, source line,
// value, type and children, written in one walk straight into the stream.
#include "shared/ast/node.h"
#include "shared/ast/treeWalk.h"
#include "shared/error/error.h"

#include <algorithm>
#include <iostream>
#include <sstream>

namespace {

// Indentation grows with depth down to this many levels below the node the
// dump starts at; deeper nodes line up with that level. A chain of n
// operators is n levels deep, and indenting each level would make its dump
// grow with the square of n.
constexpr std::size_t DEEPEST_INDENTED_LEVEL = 64;

bool usesNameKey(NodeKind kind) {
    return kind == NodeKind::Declarator || kind == NodeKind::ArrayDeclarator ||
           kind == NodeKind::FunctionDeclaration || kind == NodeKind::Identifier ||
           kind == NodeKind::Parameter;
}

std::string escapeJSON(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '"': escaped += "\\\""; break;
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        case '\b': escaped += "\\b"; break;
        case '\f': escaped += "\\f"; break;
        case '\0': escaped += "\\u0000"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

void writeValue(std::ostream& out, const Node& node) {
    switch (node.getValueType()) {
    case Node::ValueType::String: out << '"' << escapeJSON(node.getStringValue()) << '"'; break;
    case Node::ValueType::Int: out << node.getIntValue(); break;
    case Node::ValueType::Double: out << formatGeneral15(node.getDoubleValue()); break;
    case Node::ValueType::Char:
        out << '"' << escapeJSON(std::string(1, node.getCharValue())) << '"';
        break;
    case Node::ValueType::Bool: out << (node.getBoolValue() ? "true" : "false"); break;
    case Node::ValueType::None: break;
    }
}

// A node's object is opened on the way down and closed on the way up; the
// comma between two children is written as the second one is entered.
class JSONWriter {
public:
    JSONWriter(std::ostream& out, int level)
        : out(out), baseLevel(static_cast<std::size_t>(std::max(level, 0))),
          spaces(2 * (baseLevel + 2 * DEEPEST_INDENTED_LEVEL + 1), ' ') {}

    std::span<Node* const> enter(const TreeStep& step) {
        const Node& node = *step.node;
        if (step.index > 0) {
            out << ",\n";
        }
        const std::size_t level = levelOf(step);
        indent(level) << "{\n";
        indent(level + 1) << "\"kind\": \"" << escapeJSON(node.getKind()) << "\",\n";
        if (node.getNodeKind() == NodeKind::Program) {
            indent(level + 1) << "\"sourceFile\": \"" << escapeJSON(Error::getSourceFile()) << '"';
        } else {
            indent(level + 1) << "\"sourceLine\": \"" << node.getLine() << '"';
        }
        if (node.hasValue()) {
            out << ",\n";
            indent(level + 1) << '"' << (usesNameKey(node.getNodeKind()) ? "name" : "value")
                              << "\": ";
            writeValue(out, node);
        }
        if (node.hasSemanticType()) {
            out << ",\n";
            indent(level + 1) << "\"type\": \"" << escapeJSON(node.getSemanticType()) << '"';
        }
        if (node.hasChildren()) {
            out << ",\n";
            indent(level + 1) << "\"children\": [\n";
        }
        return node.getChildren();
    }

    void leave(const TreeStep& step, std::span<Node* const>) {
        const std::size_t level = levelOf(step);
        if (step.node->hasChildren()) {
            out << '\n';
            indent(level + 1) << ']';
        }
        out << '\n';
        indent(level) << '}';
    }

private:
    // A child's object sits two levels below its parent's: one for the
    // parent's members, one for the "children" array.
    std::size_t levelOf(const TreeStep& step) const {
        return baseLevel + 2 * std::min(step.depth, DEEPEST_INDENTED_LEVEL);
    }

    std::ostream& indent(std::size_t level) {
        return out.write(spaces.data(), static_cast<std::streamsize>(2 * level));
    }

    std::ostream& out;
    const std::size_t baseLevel;
    const std::string spaces;
};

} // namespace

std::string Node::toJSON(int level) const {
    std::ostringstream text;
    writeJSON(text, level);
    return text.str();
}

// The dump only reads the tree; the walk hands nodes out as the tree holds
// them, without const.
void Node::writeJSON(std::ostream& out, int level) const {
    JSONWriter writer(out, level);
    walkTree(const_cast<Node*>(this), writer);
}

void Node::printJSON(std::ostream& out, int level) const {
    writeJSON(out, level);
    out << '\n';
    out.flush();
}

void Node::printJSON() const {
    printJSON(std::cout, 0);
}
