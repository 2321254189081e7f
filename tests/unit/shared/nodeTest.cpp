// The syntax-tree node: what each constructor sets, how children are added,
// removed and replaced, and the exact text of its JSON and debug forms.
#include "shared/ast/node.h"
#include "shared/error/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ValueType = Node::ValueType;

std::unique_ptr<Node> leaf(const std::string& kind) {
    return std::make_unique<Node>(kind, 1);
}

// The getters do not check the value type: asking an int node for its string gives an empty one.
// Only getValueType and hasValue tell a stored zero from no value, which is why the table holds
// int zero, bool false and the null pointer.
TEST(Node, EachConstructorSetsOneValueAndLeavesTheRestZero) {
    struct Case {
        std::string description;
        std::unique_ptr<Node> node;
        ValueType valueType;
        std::string stringValue;
        int intValue;
        double doubleValue;
        char charValue;
        bool boolValue;
    };
    // Filled by push_back because each case owns its node by unique_ptr, and the elements of a
    // braced list could only be copied out.
    std::vector<Case> cases;
    cases.push_back(
        {"kind only", std::make_unique<Node>("K", 3), ValueType::None, "", 0, 0.0, '\0', false});
    cases.push_back({"std::string", std::make_unique<Node>("K", std::string("s"), 3),
                     ValueType::String, "s", 0, 0.0, '\0', false});
    // Needs a constructor for const char* of its own. Without one, a literal would sooner convert
    // to bool than to std::string, and the node would hold true.
    cases.push_back({"string literal", std::make_unique<Node>("K", "lit", 3), ValueType::String,
                     "lit", 0, 0.0, '\0', false});
    // The cast selects the const char* constructor. A null pointer there counts as an empty
    // string, so the node still has a value, of type String.
    cases.push_back({"null char pointer",
                     std::make_unique<Node>("K", static_cast<const char*>(nullptr), 3),
                     ValueType::String, "", 0, 0.0, '\0', false});
    cases.push_back(
        {"int", std::make_unique<Node>("K", -7, 3), ValueType::Int, "", -7, 0.0, '\0', false});
    // A literal 0 could also serve as a null pointer, but int is the exact match, so this must
    // give an integer value and not a missing child or text.
    cases.push_back(
        {"int zero", std::make_unique<Node>("K", 0, 3), ValueType::Int, "", 0, 0.0, '\0', false});
    cases.push_back({"double", std::make_unique<Node>("K", 2.5, 3), ValueType::Double, "", 0, 2.5,
                     '\0', false});
    cases.push_back(
        {"char", std::make_unique<Node>("K", 'c', 3), ValueType::Char, "", 0, 0.0, 'c', false});
    cases.push_back({"bool true", std::make_unique<Node>("K", true, 3), ValueType::Bool, "", 0, 0.0,
                     '\0', true});
    cases.push_back({"bool false", std::make_unique<Node>("K", false, 3), ValueType::Bool, "", 0,
                     0.0, '\0', false});
    for (const Case& c : cases) {
        const Node& node = *c.node;
        EXPECT_EQ(node.getKind(), "K") << c.description;
        EXPECT_EQ(node.getLine(), 3) << c.description;
        EXPECT_EQ(node.getValueType(), c.valueType) << c.description;
        EXPECT_EQ(node.hasValue(), c.valueType != ValueType::None) << c.description;
        EXPECT_EQ(node.getStringValue(), c.stringValue) << c.description;
        EXPECT_EQ(node.getIntValue(), c.intValue) << c.description;
        EXPECT_EQ(node.getDoubleValue(), c.doubleValue) << c.description;
        EXPECT_EQ(node.getCharValue(), c.charValue) << c.description;
        EXPECT_EQ(node.getBoolValue(), c.boolValue) << c.description;
        EXPECT_FALSE(node.hasSemanticType()) << c.description;
        EXPECT_FALSE(node.hasChildren()) << c.description;
    }
}

// Returns the kinds as copies in child order, so the result remains valid after a temporary node
// passed in has been destroyed.
std::vector<std::string> childKinds(const Node& node) {
    std::vector<std::string> kinds;
    for (const Node* child : node.getChildren()) {
        kinds.push_back(child->getKind());
    }
    return kinds;
}

// A null child is left out, not stored as a gap, so the children after it move up: with the middle
// one of three null, "c" sits at index 1. Code that finds a child by position has to allow for
// that.
TEST(Node, ChildConstructorsSkipNullChildren) {
    using Kinds = std::vector<std::string>;
    EXPECT_EQ(childKinds(Node("P", new Node("a", 1), 1)), Kinds({"a"}));
    // The cast names the constructor that takes one child; a bare nullptr would fit a character
    // pointer just as well.
    EXPECT_EQ(childKinds(Node("P", static_cast<Node*>(nullptr), 1)), Kinds());
    EXPECT_EQ(childKinds(Node("P", new Node("a", 1), new Node("b", 1), 1)), Kinds({"a", "b"}));
    EXPECT_EQ(childKinds(Node("P", nullptr, new Node("b", 1), 1)), Kinds({"b"}));
    EXPECT_EQ(childKinds(Node("P", new Node("a", 1), nullptr, new Node("c", 1), 1)),
              Kinds({"a", "c"}));
    // The string and the child arrive through one constructor, and neither may displace the other.
    const Node named("P", std::string("v"), new Node("a", 1), 1);
    EXPECT_EQ(named.getStringValue(), "v");
    EXPECT_EQ(childKinds(named), Kinds({"a"}));
}

// addChild returns the node it was called on, not the child, so chained calls add siblings: "a"
// and "b" both end up under "P". A null child changes nothing, but the return value stays usable,
// so a chain does not break on it.
TEST(Node, AddChildAppendsAndAlwaysReturnsTheNode) {
    Node parent("P", 1);
    EXPECT_EQ(parent.addChild(nullptr), &parent);
    EXPECT_FALSE(parent.hasChildren());
    EXPECT_EQ(parent.addChild(new Node("a", 1))->addChild(new Node("b", 1)), &parent);
    EXPECT_EQ(childKinds(parent), std::vector<std::string>({"a", "b"}));
}

TEST(Node, RemoveChildIgnoresIndicesOutOfRange) {
    Node parent("P", new Node("a", 1), new Node("b", 1), new Node("c", 1), 1);
    // removeChild takes the child out of the list without deleting it. The pointer has to be
    // picked up first, because afterwards the parent no longer lists it; the check of its kind at
    // the end shows that it is still alive.
    std::unique_ptr<Node> removed(parent.getChildren()[1]);
    parent.removeChild(1);
    EXPECT_EQ(childKinds(parent), std::vector<std::string>({"a", "c"}));
    // Two children are left, at indices 0 and 1, so 2 is the first index out of range.
    parent.removeChild(2);
    parent.removeChild(100);
    EXPECT_EQ(childKinds(parent), std::vector<std::string>({"a", "c"}));
    EXPECT_EQ(removed->getKind(), "b");
}

TEST(Node, ReplaceChildHandsBackTheOldChild) {
    Node parent("P", new Node("a", 1), new Node("b", 1), 1);
    std::unique_ptr<Node> spare(new Node("x", 1));
    // A refused call returns null and takes nothing over, so the test passes get() and `spare`
    // goes on owning the node. Index 2 is just past the two children.
    EXPECT_EQ(parent.replaceChild(2, spare.get()), nullptr);
    // A null replacement is refused too, so a slot can never end up holding null this way.
    EXPECT_EQ(parent.replaceChild(0, nullptr), nullptr);
    EXPECT_EQ(childKinds(parent), std::vector<std::string>({"a", "b"}));

    // This call succeeds, so ownership changes hands both ways: release gives "x" to the parent,
    // and the returned "b" belongs to the caller.
    std::unique_ptr<Node> old(parent.replaceChild(1, spare.release()));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->getKind(), "b");
    EXPECT_EQ(childKinds(parent), std::vector<std::string>({"a", "x"}));
    // The detached node can be given to a new parent, which owns it from then on.
    Node adopter("Q", old.release(), 1);
    EXPECT_EQ(childKinds(adopter), std::vector<std::string>({"b"}));
}

TEST(Node, SemanticTypeAndKindCanChange) {
    Node node("IntLiteral", 1, 1);
    EXPECT_FALSE(node.hasSemanticType());
    node.setSemanticType("int");
    EXPECT_TRUE(node.hasSemanticType());
    EXPECT_EQ(node.getSemanticType(), "int");
    // An empty string is the same as having no semantic type, so setting it clears the type.
    node.setSemanticType("");
    EXPECT_FALSE(node.hasSemanticType());
    node.setKind("inttodouble");
    EXPECT_EQ(node.getKind(), "inttodouble");
    // setKind changes the kind only. The value from construction stays, so a node can be turned
    // into another kind in place.
    EXPECT_EQ(node.getIntValue(), 1);
}

// A recursive destructor needs a stack frame per level; at this depth that
// overflows the 8 MiB of the main thread.
TEST(Node, DestroysAChainDeeperThanTheStack) {
    // 8 MiB shared among 300000 levels leaves about 28 bytes for each, less than a destructor call
    // needs, so the nodes have to be freed without one call inside another.
    Node* chain = new Node("IntLiteral", 1, 1);
    for (int i = 0; i < 300000; ++i) {
        // addChild returns the new BinaryOp, which becomes the chain. The old chain is its first
        // child and a literal its second, so the tree grows one level each round and has a sibling
        // to free at every level.
        chain = (new Node("BinaryOp", std::string("+"), chain, 1))
                    ->addChild(new Node("IntLiteral", 1, 1));
    }
    // There is nothing to compare: the test passes if this returns.
    delete chain;
}

// A declarator's value is written as "name" and a literal's as "value". The line is a quoted
// string, while an integer value stands bare. "type" appears only once a semantic type is set, and
// "children" only where there are some.
TEST(NodeJSON, WorkedExample) {
    Node declarator("Declarator", std::string("x"), new Node("IntLiteral", 5, 2), 2);
    declarator.setSemanticType("int");
    const_cast<Node*>(declarator.getChildren()[0])->setSemanticType("int");
    EXPECT_EQ(declarator.toJSON(0), "{\n"
                                    "  \"kind\": \"Declarator\",\n"
                                    "  \"sourceLine\": \"2\",\n"
                                    "  \"name\": \"x\",\n"
                                    "  \"type\": \"int\",\n"
                                    "  \"children\": [\n"
                                    "    {\n"
                                    "      \"kind\": \"IntLiteral\",\n"
                                    "      \"sourceLine\": \"2\",\n"
                                    "      \"value\": 5,\n"
                                    "      \"type\": \"int\"\n"
                                    "    }\n"
                                    "  ]\n"
                                    "}");
}

// The level indents the whole object, its opening brace included, by two spaces per step: level 2
// puts the braces at 4 and the members at 6.
TEST(NodeJSON, KindOnlyNodeAtALevel) {
    EXPECT_EQ(Node("Block", 12).toJSON(0),
              "{\n  \"kind\": \"Block\",\n  \"sourceLine\": \"12\"\n}");
    EXPECT_EQ(Node("Block", 12).toJSON(2),
              "    {\n      \"kind\": \"Block\",\n      \"sourceLine\": \"12\"\n    }");
}

// The file name comes from the Error class, not from the node. Only what follows the last slash is
// written, and it is escaped like other strings, so src/we"ird.vn gives we\"ird.vn. The name stays
// set after the test, but no other test here dumps a Program node.
TEST(NodeJSON, ProgramNamesTheSourceFileInsteadOfALine) {
    Error::setSourceFile("dir/prog.vn");
    EXPECT_EQ(Node("Program", 1).toJSON(0),
              "{\n  \"kind\": \"Program\",\n  \"sourceFile\": \"prog.vn\"\n}");
    Error::setSourceFile("src/we\"ird.vn");
    EXPECT_EQ(Node("Program", 1).toJSON(0),
              "{\n  \"kind\": \"Program\",\n  \"sourceFile\": \"we\\\"ird.vn\"\n}");
}

// The member that carries the value, as toJSON writes it.
std::string valueMember(const Node& node) {
    const std::string text = node.toJSON(0);
    const std::size_t start = text.find("\"sourceLine\": \"1\",\n  ");
    if (start == std::string::npos) {
        return "";
    }
    const std::size_t begin = start + std::string("\"sourceLine\": \"1\",\n  ").size();
    // The last "\n}" is the closing brace of the object, so for the integer -7 exactly "value": -7
    // remains, without a comma or line break.
    return text.substr(begin, text.rfind("\n}") - begin);
}

// Doubles are written with at most 15 significant digits and no trailing zeros: 3.0 becomes 3, and
// 123456789012345678 becomes 1.23456789012346e+17. Small values change to an exponent between
// 0.0001 and 0.00001. Characters are written as strings of one character with the same escapes.
TEST(NodeJSON, Values) {
    struct Case {
        std::unique_ptr<Node> node;
        std::string member;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    std::vector<Case> cases;
    cases.push_back({std::make_unique<Node>("IntLiteral", -7, 1), "\"value\": -7"});
    cases.push_back({std::make_unique<Node>("IntLiteral", 2147483647, 1), "\"value\": 2147483647"});
    cases.push_back({std::make_unique<Node>("DecimalLiteral", 3.0, 1), "\"value\": 3"});
    cases.push_back({std::make_unique<Node>("DecimalLiteral", 0.1, 1), "\"value\": 0.1"});
    cases.push_back({std::make_unique<Node>("DecimalLiteral", 0.00001, 1), "\"value\": 1e-05"});
    cases.push_back({std::make_unique<Node>("DecimalLiteral", 1e20, 1), "\"value\": 1e+20"});
    cases.push_back({std::make_unique<Node>("DecimalLiteral", 123456789012345678.0, 1),
                     "\"value\": 1.23456789012346e+17"});
    cases.push_back({std::make_unique<Node>("DecimalLiteral", 0.0001, 1), "\"value\": 0.0001"});
    cases.push_back({std::make_unique<Node>("DecimalLiteral", infinity, 1), "\"value\": inf"});
    cases.push_back({std::make_unique<Node>("BooleanLiteral", true, 1), "\"value\": true"});
    cases.push_back({std::make_unique<Node>("BooleanLiteral", false, 1), "\"value\": false"});
    cases.push_back({std::make_unique<Node>("CharacterLiteral", 'a', 1), "\"value\": \"a\""});
    cases.push_back({std::make_unique<Node>("CharacterLiteral", '\t', 1), "\"value\": \"\\t\""});
    cases.push_back(
        {std::make_unique<Node>("CharacterLiteral", '\0', 1), "\"value\": \"\\u0000\""});
    cases.push_back({std::make_unique<Node>("CharacterLiteral", '"', 1), "\"value\": \"\\\"\""});
    cases.push_back(
        {std::make_unique<Node>("StringLiteral", "q\"b\\n\n", 1), "\"value\": \"q\\\"b\\\\n\\n\""});
    cases.push_back(
        {std::make_unique<Node>("StringLiteral", "\t\r\b\f", 1), "\"value\": \"\\t\\r\\b\\f\""});
    // The length is given because the text holds a NUL: taken as a plain literal it would end
    // after "a".
    cases.push_back({std::make_unique<Node>("StringLiteral", std::string("a\0b", 3), 1),
                     "\"value\": \"a\\u0000b\""});
    cases.push_back({std::make_unique<Node>("StringLiteral", "\x01\x1b\x7f\xc3\xa9/", 1),
                     "\"value\": \"\x01\x1b\x7f\xc3\xa9/\""});
    cases.push_back({std::make_unique<Node>("StringLiteral", "", 1), "\"value\": \"\""});
    cases.push_back({std::make_unique<Node>("BinaryOp", "+", 1), "\"value\": \"+\""});
    // A zero is a value like any other and is written, not left out as if the node had none.
    cases.push_back({std::make_unique<Node>("ExternalList", 0, 1), "\"value\": 0"});
    // These five kinds hold an identifier as their value, so the member is called "name" for them.
    for (const char* kind :
         {"Declarator", "ArrayDeclarator", "FunctionDeclaration", "Identifier", "Parameter"}) {
        cases.push_back({std::make_unique<Node>(kind, "n", 1), "\"name\": \"n\""});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(valueMember(*c.node), c.member) << c.node->getKind();
    }
}

TEST(NodeJSON, KindAndTypeAreEscaped) {
    Node node("a\"b", 1);
    node.setSemanticType("t\\u");
    EXPECT_EQ(node.toJSON(0),
              "{\n  \"kind\": \"a\\\"b\",\n  \"sourceLine\": \"1\",\n  \"type\": \"t\\\\u\"\n}");
}

TEST(NodeJSON, ChildrenAreSeparatedByCommas) {
    // Each child but the last is followed by a comma. With the parent at level 1 its braces stand
    // at 2 spaces and those of its children at 6, two steps further in, because the "children"
    // member lies between them.
    Node parent("P", new Node("A", 1), new Node("B", 2), new Node("C", 3), 4);
    EXPECT_EQ(parent.toJSON(1),
              "  {\n"
              "    \"kind\": \"P\",\n"
              "    \"sourceLine\": \"4\",\n"
              "    \"children\": [\n"
              "      {\n        \"kind\": \"A\",\n        \"sourceLine\": \"1\"\n      },\n"
              "      {\n        \"kind\": \"B\",\n        \"sourceLine\": \"2\"\n      },\n"
              "      {\n        \"kind\": \"C\",\n        \"sourceLine\": \"3\"\n      }\n"
              "    ]\n"
              "  }");
}

// A node n levels down is indented by 4n spaces, its members by 4n + 2,
// down to 64 levels; deeper ones line up with the 64th, so the dump of a
// long chain grows with its length, not with its square.
TEST(NodeJSON, IndentationStopsGrowingSixtyFourLevelsDown) {
    Node root("L0", 1);
    Node* deepest = &root;
    // Gives 71 nodes, L0 to L70, so six levels lie beyond the limit of 64.
    for (int depth = 1; depth <= 70; ++depth) {
        Node* child = new Node("L" + std::to_string(depth), 1);
        deepest->addChild(child);
        // The parent owns the child from addChild on; `deepest` only points at it, and `root`
        // frees the whole chain.
        deepest = child;
    }
    const std::string text = root.toJSON(0);
    std::istringstream lines(text);
    std::string line;
    int kinds = 0;
    while (std::getline(lines, line)) {
        const std::size_t kind = line.find("\"kind\": \"L");
        if (kind == std::string::npos) {
            continue;
        }
        // The searched text is ten characters long, so the number begins at kind + 10, and stoi
        // stops at the quote after it.
        const int depth = std::stoi(line.substr(kind + 10));
        // Only spaces come before the match, so its position is the indentation: 4 * 3 + 2 = 14
        // for L3, and 4 * 64 + 2 = 258 for L64 as well as for L70.
        EXPECT_EQ(kind, static_cast<std::size_t>(4 * std::min(depth, 64) + 2)) << line;
        ++kinds;
    }
    // Makes sure the loop really saw every node; without matching lines the checks above would
    // pass unseen.
    EXPECT_EQ(kinds, 71);
    // The limit must not shift the closing lines near the root: its list still ends at two spaces
    // and its brace at none.
    EXPECT_TRUE(text.ends_with("\n  ]\n}")) << text.substr(text.size() - 20);
}

// toJSON ends without a line break and printJSON adds exactly one. Called without arguments,
// printJSON writes to standard output at level 0.
TEST(NodeJSON, PrintJSONEndsWithOneNewline) {
    Node node("Block", 7);
    std::ostringstream out;
    node.printJSON(out, 1);
    EXPECT_EQ(out.str(), node.toJSON(1) + "\n");
    testing::internal::CaptureStdout();
    node.printJSON();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), node.toJSON(0) + "\n");
}

// The value is given raw here, without the quotes and escapes of the JSON, though doubles have the
// same 15 digits. A node without a value gives two empty strings.
TEST(NodeText, ValueAsStringAndTypeAsString) {
    struct Case {
        std::unique_ptr<Node> node;
        std::string value;
        std::string type;
    };
    std::vector<Case> cases;
    cases.push_back({leaf("Block"), "", ""});
    cases.push_back({std::make_unique<Node>("S", "a \"b\"\n", 1), "a \"b\"\n", "string"});
    cases.push_back({std::make_unique<Node>("I", -12, 1), "-12", "integer"});
    cases.push_back({std::make_unique<Node>("D", 2.0, 1), "2", "double"});
    cases.push_back({std::make_unique<Node>("D", 2.5, 1), "2.5", "double"});
    cases.push_back({std::make_unique<Node>("D", 1.0 / 3.0, 1), "0.333333333333333", "double"});
    cases.push_back({std::make_unique<Node>("C", 'a', 1), "a", "character"});
    // Built by length, because "\0" as a literal would make an empty string and the comparison
    // would miss the byte.
    cases.push_back({std::make_unique<Node>("C", '\0', 1), std::string(1, '\0'), "character"});
    cases.push_back({std::make_unique<Node>("B", true, 1), "true", "boolean"});
    cases.push_back({std::make_unique<Node>("B", false, 1), "false", "boolean"});
    for (const Case& c : cases) {
        EXPECT_EQ(c.node->valueAsString(), c.value) << c.node->getKind();
        EXPECT_EQ(c.node->typeAsString(), c.type) << c.node->getKind();
    }
}

// The node itself shows its type and semantic type, but its children are listed without those two
// lines. Doubles appear here with six significant digits, 0.333333, and not with the 15 of
// valueAsString.
TEST(NodeText, PrintNodeShowsEveryFieldOfTheNodeAndItsChildren) {
    Node node("BinaryOp", std::string("+"), new Node("DecimalLiteral", 1.0 / 3.0, 2), 2);
    node.addChild(new Node("CharacterLiteral", 'z', 2));
    node.setSemanticType("double");
    testing::internal::CaptureStdout();
    node.printNode();
    // An unset character is written as a real NUL byte. It is joined in as a string of length one,
    // because inside a literal it would cut the expected text short.
    const std::string nul(1, '\0');
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "kind: BinaryOp\n"
                                                      "type: string\n"
                                                      "semantic type: double\n"
                                                      "string value: +\n"
                                                      "integer value: 0\n"
                                                      "double value: 0\n"
                                                      "character value: " +
                                                          nul +
                                                          "\n"
                                                          "boolean value: 0\n"
                                                          "children:\n"
                                                          "  child 0\n"
                                                          "      kind: DecimalLiteral\n"
                                                          "      string value: \n"
                                                          "      integer value: 0\n"
                                                          "      double value: 0.333333\n"
                                                          "      character value: " +
                                                          nul +
                                                          "\n"
                                                          "      boolean value: 0\n"
                                                          "  child 1\n"
                                                          "      kind: CharacterLiteral\n"
                                                          "      string value: \n"
                                                          "      integer value: 0\n"
                                                          "      double value: 0\n"
                                                          "      character value: z\n"
                                                          "      boolean value: 0\n");
}

} // namespace

// The passes dispatch on the enumerator and the dumps write the name: the
// two must name the same kind, whichever a node was built from.
TEST(NodeKind, EachEnumeratedKindIsFoundByItsName) {
    // Stops before Conversion, a kind that several names share and that therefore has no single
    // name to return from. A kind with its own name has to come before it in the enumeration to be
    // covered here.
    for (int i = 0; i < static_cast<int>(NodeKind::Conversion); ++i) {
        const NodeKind kind = static_cast<NodeKind>(i);
        const NodeKindName byKind(kind);
        const NodeKindName byName(byKind.name());
        EXPECT_EQ(byName.kind(), kind) << byKind.name();
        // Compares addresses: both ways of building must lead to the same stored string, so name()
        // has to return a reference to it and not a copy.
        EXPECT_EQ(&byName.name(), &byKind.name()) << byKind.name();
    }
    EXPECT_EQ(NodeKindName(NodeKind::ForStatement).name(), "ForStatement");
    EXPECT_EQ(NodeKindName(NodeKind::BooleanLiteral).name(), "BooleanLiteral");
}

// The lookup is exact in case, so "identifier" is Other although Identifier is a known kind.
// Conversions and unknown names still keep their own text, so getKind returns what was passed in,
// even for an empty name.
TEST(NodeKind, OtherNamesAreConversionsOrUnknown) {
    const struct {
        std::string name;
        NodeKind kind;
    } cases[] = {
        {"inttodouble", NodeKind::Conversion},
        {"chartostring", NodeKind::Conversion},
        {"Mystery", NodeKind::Other},
        {"identifier", NodeKind::Other},
        {"", NodeKind::Other},
    };
    for (const auto& c : cases) {
        const Node node(c.name, 1);
        EXPECT_EQ(node.getNodeKind(), c.kind) << c.name;
        EXPECT_EQ(node.getKind(), c.name);
    }
    Node cast("CastExpression", 1);
    // setKind has to update the enumerator together with the name; otherwise a pass that
    // dispatches on getNodeKind would still see a cast.
    cast.setKind("inttodouble");
    EXPECT_EQ(cast.getNodeKind(), NodeKind::Conversion);
    EXPECT_EQ(cast.getKind(), "inttodouble");
}
