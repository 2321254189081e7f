/*
 * Checks how a symbol table files functions and their members by scope, finds them again, refuses
 * clashes and prints what it holds. The tests build small syntax trees through Declarations, wrap
 * them in symbols and pass these to insertSymbol. The form that takes a line number opens a
 * function's scope; the other adds a member to a scope given by name or by reference. A function
 * has to be filed before its members, since a member of an unknown scope is an error. Refusals are
 * read back from captured stderr, and lookups and scope lists then show that the first symbol
 * stayed.
 */
#include "shared/ast/node.h"
#include "shared/error/error.h"
#include "shared/symboltable/symbolTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Declaring nodes as the parser builds them. The tests own the trees.
struct Declarations {
    std::vector<std::unique_ptr<Node>> nodes;

    Node* keep(Node* node) {
        // The vector's unique_ptr takes over the node, so keep must see a node only once, and only
        // a root: children are handed to their parent instead. The raw pointer returned stays
        // usable while this object lives.
        nodes.emplace_back(node);
        return node;
    }
    Node* type(const char* name) { return keep(new Node("Type", name, 1)); }
    Node* scalar(const char* name, Node* initial, int line) {
        return keep(new Node("Declarator", name, new Node("Initializer", initial, line), line));
    }
    Node* array(const char* name, Node* size, int line) {
        return keep(new Node("ArrayDeclarator", name, size, line));
    }
    // The return type in the tree is int whatever the test wants. A symbol takes its type from the
    // separate type node it is built with, which is why zeta below prints as void.
    Node* function(const char* name, std::vector<std::pair<const char*, const char*>> params,
                   int line) {
        Node* list = new Node("ParameterList", line);
        for (auto [parameterType, parameterName] : params) {
            list->addChild(new Node("Parameter", parameterName,
                                    new Node("Type", parameterType, line), line));
        }
        Node* function = new Node("FunctionDeclaration", name, new Node("Type", "int", line), line);
        return keep(function->addChild(list));
    }
};

// Returns what filing wrote to stderr, an empty string when the symbol was accepted. Google Test
// allows one stderr capture at a time, so tests that open their own capture call insertSymbol
// directly instead of this helper.
std::string fileAndCapture(SymbolTable& table, const std::string& scope, Symbol* symbol) {
    testing::internal::CaptureStderr();
    table.insertSymbol(scope, symbol);
    return testing::internal::GetCapturedStderr();
}

class SymbolTableTest : public testing::Test {
protected:
    // Error messages carry this name, and the expected texts below spell it out.
    void SetUp() override { Error::setSourceFile("prog.vn"); }
    // Declared before the table so that it is destroyed after it: the nodes outlive the symbols
    // filed from them.
    Declarations tree;
    SymbolTable table;
};

TEST_F(SymbolTableTest, FunctionScopeHoldsFunctionThenMembers) {
    Node* f = tree.function("f", {{"int", "a"}, {"double", "b"}}, 1);
    table.insertSymbol("f", 1, new Symbol(tree.type("int"), f));
    const Symbol* function = table.lookup("f", "f", 0);
    ASSERT_NE(function, nullptr);
    EXPECT_TRUE(function->isFunctionSymbol());
    EXPECT_EQ(function->getScope(), "f");
    ASSERT_EQ(function->getParameters().size(), 2u);
    EXPECT_EQ(function->getParameters()[0]->getName(), "a");
    EXPECT_EQ(function->getParameters()[1]->getType(), "double");

    EXPECT_EQ(fileAndCapture(table, "f",
                             new Symbol(tree.type("int"),
                                        tree.scalar("x", new Node("IntLiteral", 8, 2), 2))),
              "");
    const Symbol* x = table.lookup("f", "x", 999);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->getIntValue(), 8);
    EXPECT_EQ(x->getLine(), 2);
    // An unknown name in a known scope and a known name in an unknown scope both give null.
    EXPECT_EQ(table.lookup("f", "missing", 0), nullptr);
    EXPECT_EQ(table.lookup("g", "x", 0), nullptr);

    const std::vector<Symbol*>* scope = table.symbolsOf("f");
    ASSERT_NE(scope, nullptr);
    // Two entries, the function and x. The parameters a and b are reached through the function's
    // symbol and are not listed as members.
    ASSERT_EQ(scope->size(), 2u);
    EXPECT_EQ((*scope)[0], function);
    EXPECT_EQ((*scope)[1], x);
    EXPECT_EQ(table.symbolsOf("g"), nullptr);
}

TEST_F(SymbolTableTest, FilingConflictsAreReportedAndDiscarded) {
    table.insertSymbol("f", 1, new Symbol(tree.type("int"), tree.function("f", {}, 1)));

    testing::internal::CaptureStderr();
    table.insertSymbol("f", 9, new Symbol(tree.type("int"), tree.function("f", {}, 9)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Semantic error in prog.vn at line 9: Function 'f' already exists.\n");

    Node* one = new Node("IntLiteral", 1, 3);
    // A function's own symbol sits in its scope, so a variable named after the function clashes
    // with it.
    EXPECT_EQ(fileAndCapture(table, "f", new Symbol(tree.type("int"), tree.scalar("f", one, 3))),
              "Semantic error in prog.vn at line 3: Symbol 'f' already exists in scope 'f'.\n");
    fileAndCapture(table, "f",
                   new Symbol(tree.type("int"), tree.scalar("x", new Node("IntLiteral", 1, 4), 4)));
    // A different type does not make the second x acceptable; the lookup after this shows the int
    // one was kept.
    EXPECT_EQ(fileAndCapture(table, "f",
                             new Symbol(tree.type("double"),
                                        tree.scalar("x", new Node("DecimalLiteral", 1.5, 5), 5))),
              "Semantic error in prog.vn at line 5: Symbol 'x' already exists in scope 'f'.\n");
    EXPECT_EQ(table.lookup("f", "x", 0)->getType(), "int");

    EXPECT_EQ(fileAndCapture(table, "nowhere",
                             new Symbol(tree.type("int"),
                                        tree.scalar("y", new Node("IntLiteral", 1, 6), 6))),
              "Semantic error in prog.vn at line 6: Function symbol 'nowhere' does not exist for "
              "variable 'y'.\n");
}

// The parser files a function's members through the scope its filing gives
// back. A second function of a taken name gets the first one's scope, so
// its members meet the first one's, as filing by the scope's name does.
TEST_F(SymbolTableTest, AFunctionsFilingGivesTheScopeItsMembersGoTo) {
    SymbolTable::Scope& first =
        table.insertSymbol("f", 1, new Symbol(tree.type("int"), tree.function("f", {}, 1)));
    table.insertSymbol(first, new Symbol(tree.type("int"), tree.scalar("x", nullptr, 2)));
    EXPECT_EQ(first.find("x"), table.lookup("f", "x", 0));
    EXPECT_EQ(table.scope("f"), &first);
    EXPECT_EQ(table.scope("g"), nullptr);

    testing::internal::CaptureStderr();
    SymbolTable::Scope& again =
        table.insertSymbol("f", 7, new Symbol(tree.type("int"), tree.function("f", {}, 7)));
    table.insertSymbol(again, new Symbol(tree.type("double"), tree.scalar("x", nullptr, 8)));
    table.insertSymbol(again, new Symbol(tree.type("double"), tree.scalar("y", nullptr, 9)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Semantic error in prog.vn at line 7: Function 'f' already exists.\n"
              "Semantic error in prog.vn at line 8: Symbol 'x' already exists in scope 'f'.\n");
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(first.find("x")->getType(), "int");
    EXPECT_EQ(first.find("y")->getType(), "double");
    // The function, the int x and the double y; the refused f and x left no entry.
    EXPECT_EQ(table.symbolsOf("f")->size(), 3u);
}

// Many names in two scopes, the same names in both, then a second filing of
// each: every lookup finds its own scope's first symbol, refusals change
// nothing, and the scope lists keep the filing order.
TEST_F(SymbolTableTest, LookupsFindTheFirstSymbolOfTheirScope) {
    const std::vector<std::string> scopes = {"f", "g"};
    const int count = 300;
    // The expected contents of each scope in filing order, starting with the function's own
    // symbol.
    std::vector<std::vector<const Symbol*>> filed(scopes.size());
    for (std::size_t s = 0; s < scopes.size(); ++s) {
        const std::string& scope = scopes[s];
        table.insertSymbol(scope, 1,
                           new Symbol(tree.type("void"), tree.function(scope.c_str(), {}, 1)));
        filed[s].push_back(table.lookup(scope, scope, 0));
        // Names in a different order in each scope.
        for (int i = 0; i < count; ++i) {
            // The first scope is filled from v0 up to v299, the second from v299 down to v0.
            const int n = s == 0 ? i : count - 1 - i;
            const std::string name = "v" + std::to_string(n);
            // The value tells the scopes apart: v5 holds 5 in f and 1005 in g. This works while
            // count stays at or below 1000.
            Node* value = new Node("IntLiteral", static_cast<int>(s) * 1000 + n, 2 + i);
            fileAndCapture(table, scope,
                           new Symbol(tree.type("int"), tree.scalar(name.c_str(), value, 2 + i)));
            filed[s].push_back(table.lookup(scope, name, 0));
        }
    }
    for (std::size_t s = 0; s < scopes.size(); ++s) {
        for (int n = 0; n < count; ++n) {
            const std::string name = "v" + std::to_string(n);
            // Neither -1 nor the type double occurs among the first filings, so a replaced symbol
            // would show up in the checks below.
            Node* value = new Node("IntLiteral", -1, 900);
            EXPECT_EQ(fileAndCapture(table, scopes[s],
                                     new Symbol(tree.type("double"),
                                                tree.scalar(name.c_str(), value, 900))),
                      "Semantic error in prog.vn at line 900: Symbol '" + name +
                          "' already exists in scope '" + scopes[s] + "'.\n");
            const Symbol* found = table.lookup(scopes[s], name, 0);
            ASSERT_NE(found, nullptr) << name;
            EXPECT_EQ(found->getType(), "int");
            EXPECT_EQ(found->getIntValue(), static_cast<int>(s) * 1000 + n);
        }
        EXPECT_EQ(table.lookup(scopes[s], "v" + std::to_string(count), 0), nullptr);
        const std::vector<Symbol*>* listed = table.symbolsOf(scopes[s]);
        ASSERT_NE(listed, nullptr);
        EXPECT_EQ(std::vector<const Symbol*>(listed->begin(), listed->end()), filed[s]);
    }
    EXPECT_EQ(table.lookup("f", "g", 0), nullptr) << "a function's name is in its own scope only";
}

TEST_F(SymbolTableTest, ArraySizeComesFromLiteralOrSizeSymbol) {
    table.insertSymbol("f", 1, new Symbol(tree.type("void"), tree.function("f", {}, 1)));
    struct Case {
        const char* name;
        Node* initial;
        int expectedSize;
    };
    // Only a plain literal initialiser gives a size. The sum 1 + 2 is not folded to 3, the negated
    // literal gives 0, and an identifier is not followed to the 8 that `eight` holds.
    const Case cases[] = {
        {"eight", new Node("IntLiteral", 8, 2), 8},
        {"sum",
         (new Node("BinaryOp", "+", new Node("IntLiteral", 1, 2), 2))
             ->addChild(new Node("IntLiteral", 2, 2)),
         0},
        {"negative", new Node("UnaryOp", "-", new Node("IntLiteral", 3, 2), 2), 0},
        {"other", new Node("Identifier", "eight", 2), 0},
    };
    for (const Case& c : cases) {
        fileAndCapture(table, "f", new Symbol(tree.type("int"), tree.scalar(c.name, c.initial, 2)));
        // Never filed in the table, so the name a can be reused for each case without a clash.
        Symbol array(tree.type("int"),
                     tree.array("a", new Node("Identifier", c.name, 3), 3));
        EXPECT_TRUE(array.isArraySymbol());
        EXPECT_EQ(array.getArraySizeSymbolName(), c.name);
        EXPECT_EQ(array.getArraySize(), 0) << "unresolved before the lookup";
        // The array knows only the name of its size symbol until the caller looks that symbol up
        // and passes it in.
        array.updateArraySizeSymbol(table.lookup("f", c.name, 3));
        EXPECT_EQ(array.getArraySize(), c.expectedSize) << c.name;
    }
    // With a literal the size is known at construction and no lookup is needed.
    Symbol literalSized(tree.type("int"), tree.array("b", new Node("IntLiteral", 5, 4), 4));
    EXPECT_EQ(literalSized.getArraySize(), 5);
    EXPECT_EQ(literalSized.getArraySizeSymbolName(), "");
}

TEST_F(SymbolTableTest, PrintsScopesInNameOrder) {
    // Filed in the opposite order to the expected output, so the sorting of scopes is really
    // tested.
    table.insertSymbol("zeta", 1, new Symbol(tree.type("void"), tree.function("zeta", {}, 1)));
    table.insertSymbol("alpha", 2,
                       new Symbol(tree.type("int"), tree.function("alpha", {{"int", "n"}}, 2)));
    fileAndCapture(table, "alpha",
                   new Symbol(tree.type("string"),
                              tree.scalar("s", new Node("StringLiteral", "hi", 3), 3)));
    testing::internal::CaptureStdout();
    table.printSymbolTable();
    // Within a scope the symbols keep filing order, so alpha comes before s. A parameter is
    // followed by a comma and a space even when it is the last, and an empty list still leaves the
    // space after the colon. The int function prints a value of 0, while the void one prints a
    // fixed line in its place.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nSymbol Table:\n"
              "Scope: alpha\n"
              "name: alpha\ntype: int\ninteger value: 0\nfunction parameters: n (int), \n"
              "source line: 2\n--------------------------\n"
              "name: s\ntype: string\nstring value: hi\nsource line: 3\n"
              "--------------------------\n"
              "Scope: zeta\n"
              "name: zeta\ntype: void\nvoid type\nfunction parameters: \nsource line: 1\n"
              "--------------------------\n");
}

} // namespace
