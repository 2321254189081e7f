// Declarations, print, exit and return, and the per-function frame: the
// parameter lines, the separated instruction, the trailing "return" and the
// numbering that restarts in every function.
#include "treeBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tree;

namespace {

// `int a[3], x = 1;` and `int x = 1, y = z;` need declarator lists by hand.
Node* declareTwo(Node* first, Node* second) {
    Node* list = new Node("DeclaratorList", first, second, 1);
    return new Node("Declaration", new Node("Type", "int", 1), list, 1);
}
Node* declarator(const std::string& name, Node* initial) {
    return new Node("Declarator", name, new Node("Initializer", initial, 1), 1);
}

// A literal is stored directly, while a variable, an array element or a call goes through a
// temporary: int x = y becomes _t0 = y and then x = _t0. A declaration without a value yields no
// instruction. Array elements are handled one at a time, so {4, x, 6} reads x between the stores
// to a[0] and a[1].
TEST(StatementLowering, DeclarationsEmitOnlyInitialValues) {
    // The lists end in "return" because expectLowerings wraps the statement in a void main, which
    // gets that instruction at its end.
    expectLowerings({
        {"int x", [] { return declare("int", "x"); }, {"return"}},
        {"string s = \"hi\"", [] { return declare("string", "s", text("hi")); },
         {"s = \"hi\"", "return"}},
        {"int x = y", [] { return declare("int", "x", id("y")); }, {"_t0 = y", "x = _t0", "return"}},
        {"int x = 1, y = z",
         [] { return declareTwo(declarator("x", integer(1)), declarator("y", id("z"))); },
         {"x = 1", "_t0 = z", "y = _t0", "return"}},
        {"int a[3] = {4, x, 6}",
         [] { return declareArray("int", "a", integer(3), {integer(4), id("x"), integer(6)}); },
         {"a[0] = 4", "_t0 = x", "a[1] = _t0", "a[2] = 6", "return"}},
        {"int a[n] = {b[0], f()}",
         [] { return declareArray("int", "a", id("n"), {element("b", integer(0)), call("f", "int")}); },
         {"_t0 = b[0]", "a[0] = _t0", "_t1 = call f, 0", "a[1] = _t1", "return"}},
        {"int a[3]", [] { return declareArray("int", "a", integer(3)); }, {"return"}},
        // The declarator after an array is no variable of its own.
        {"int a[3], x = 1",
         [] {
             // The extra declarator is added after the size, the place where declareArray puts an
             // InitializationList. As the node there is a Declarator, its value 1 is not stored
             // and the bare return is expected.
             Node* array = new Node("ArrayDeclarator", "a", integer(3), 1);
             array->addChild(declarator("x", integer(1)));
             return new Node("Declaration", new Node("Type", "int", 1), array, 1);
         },
         {"return"}},
        {"{ int x = 1; { x = 2; } }",
         [] { return block({declare("int", "x", integer(1)), block({assign(id("x"), integer(2))})}); },
         {"x = 1", "x = 2", "return"}},
    });
}

// Arguments are joined from left to right, so the call gets one string however many were written.
// For "a", 1, 'c' both conversions come first as _t0 and _t1, then _t2 joins the first two parts
// and _t3 adds the last. A single string is passed without a temporary, and an empty list still
// passes "".
TEST(StatementLowering, PrintConcatenatesItsArgumentsIntoOneString) {
    expectLowerings({
        {"print(\"a\", 1, 'c')",
         [] {
             return print({text("a"), convert("inttostring", integer(1), "string"),
                           convert("chartostring", character('c'), "string")});
         },
         {"_t0 = inttostring 1", "_t1 = chartostring 'c'", "_t2 = \"a\" + _t0", "_t3 = _t2 + _t1",
          "arg _t3", "call print, 1", "return"}},
        {"print(\"hi\")", [] { return print({text("hi")}); },
         {"arg \"hi\"", "call print, 1", "return"}},
        {"print(name)", [] { return print({id("name")}); }, {"arg name", "call print, 1", "return"}},
        {"print()", [] { return print({}); }, {"arg \"\"", "call print, 1", "return"}},
        {"print(s, t)", [] { return print({id("s"), id("t")}); },
         {"_t0 = s + t", "arg _t0", "call print, 1", "return"}},
    });
}

// exit(e) ends the program with e as its status.
TEST(StatementLowering, ExitPassesItsStatus) {
    // The number after the call is the argument count: 0 without a status, 1 with one. A variable
    // is passed as it stands, while a sum needs a temporary. The closing return of main still
    // follows the call, as exit does not count as the end of the function.
    expectLowerings({
        {"exit()", [] { return exitWith(); }, {"call exit, 0", "return"}},
        {"exit(3)", [] { return exitWith({integer(3)}); }, {"arg 3", "call exit, 1", "return"}},
        {"exit(code)", [] { return exitWith({id("code")}); }, {"arg code", "call exit, 1", "return"}},
        {"exit(code + 1)", [] { return exitWith({binary("+", id("code"), integer(1))}); },
         {"_t0 = code + 1", "arg _t0", "call exit, 1", "return"}},
    });
}

// A variable or array element is copied to _t0 before it is returned, while a literal goes
// straight into the return. Sums and calls already leave their result in a temporary, so no second
// copy follows. Parentheses matter: "return (n)" names n directly, without the copy that "return
// count" gets.
TEST(StatementLowering, ReturnCopiesPlacesAndPassesLiterals) {
    struct ReturnCase {
        const char* name;
        std::function<Node*()> value;
        const char* dump;
    };
    const std::vector<ReturnCase> cases = {
        {"return count", [] { return id("count"); }, "f:\nB1:\n    _t0 = count\n    return _t0\n\n"},
        {"return 5", [] { return integer(5); }, "f:\nB1:\n    return 5\n\n"},
        {"return 2.0", [] { return decimal(2.0); }, "f:\nB1:\n    return 2.0\n\n"},
        {"return \"s\"", [] { return text("s"); }, "f:\nB1:\n    return \"s\"\n\n"},
        {"return a + b", [] { return binary("+", id("a"), id("b")); },
         "f:\nB1:\n    _t0 = a + b\n    return _t0\n\n"},
        {"return a[i]", [] { return element("a", id("i")); },
         "f:\nB1:\n    _t0 = a[i]\n    return _t0\n\n"},
        {"return g(x)", [] { return call("g", "int", {id("x")}); },
         "f:\nB1:\n    arg x\n    _t0 = call g, 1\n    return _t0\n\n"},
        {"return (n)", [] { return parens(id("n")); }, "f:\nB1:\n    return n\n\n"},
    };
    for (const ReturnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // f returns int, so the return of the value is the last instruction and no trailing one is
        // added.
        EXPECT_EQ(lower(program({function("int", "f", {}, block({ret(c.value())}))})), c.dump);
    }
}

// A void function gets a closing return unless its last top-level statement is one; a non-void
// function gets none, even with an empty body. Parameter lines come first in B1, and a blank line
// parts them from the next instruction of that block.
TEST(FunctionLowering, FrameOfEachFunction) {
    struct FunctionCase {
        const char* name;
        std::function<Node*()> function;
        const char* dump;
    };
    const std::vector<FunctionCase> cases = {
        {"void main() {}", [] { return function("void", "main", {}, block()); },
         "main:\nB1:\n    return\n\n"},
        {"int f() {}", [] { return function("int", "f", {}, block()); }, "f:\nB1:\n\n"},
        {"void f() { return; }", [] { return function("void", "f", {}, block({ret()})); },
         "f:\nB1:\n    return\n\n"},
        // The trailing return is the separated instruction after the params.
        {"void f(int n, string s) {}",
         [] { return function("void", "f", {parameter("int", "n"), parameter("string", "s")}, block()); },
         "f:\nB1:\n    param int n\n    param string s\n\n    return\n\n"},
        {"void f(void v) {}", [] { return function("void", "f", {parameter("void", "v")}, block()); },
         "f:\nB1:\n    param void v\n\n    return\n\n"},
        {"int twice(int n) { return n + n; }",
         [] {
             return function("int", "twice", {parameter("int", "n")},
                             block({ret(binary("+", id("n"), id("n")))}));
         },
         "twice:\nB1:\n    param int n\n\n    _t0 = n + n\n    return _t0\n\n"},
        // Only the first instruction after the params is set apart.
        {"void f(int n) { n = 1; n = 2; }",
         [] {
             return function("void", "f", {parameter("int", "n")},
                             block({assign(id("n"), integer(1)), assign(id("n"), integer(2))}));
         },
         "f:\nB1:\n    param int n\n\n    n = 1\n    n = 2\n    return\n\n"},
        // A new block before the first body instruction cancels the separation.
        {"void f(int n) { while (n > 0) { n--; } }",
         [] {
             // The test n > 0 is lowered as its opposite, n <= 0, which jumps out to B4; otherwise
             // control falls into B3, which ends by jumping back to the test in B2. The empty line
             // before B2 is the usual gap between blocks.
             return function("void", "f", {parameter("int", "n")},
                             block({whileLoop(binary(">", id("n"), integer(0)),
                                              block({step("PostDecrement", id("n"))}))}));
         },
         "f:\nB1:\n    param int n\n\nB2:\n    _t0 = n <= 0\n    if _t0 goto B4\n\n"
         "B3:\n    _t1 = n - 1\n    n = _t1\n    goto B2\n\nB4:\n    return\n\n"},
        // Only the last top-level statement decides about the trailing return.
        {"void f() { if (a) { return; } else { return; } }",
         [] {
             // Both branches return, yet the last statement of the body is the if itself, so B2
             // still gets a return. B2 has a lower number than the branches B3 and B4 but is
             // printed after them, so a number does not tell a block's position.
             return function("void", "f", {},
                             block({ifThen(id("a"), block({ret()}), {}, block({ret()}))}));
         },
         "f:\nB1:\n    _t0 = !a\n    if _t0 goto B4\n\nB3:\n    return\n    goto B2\n\n"
         "B4:\n    return\n\nB2:\n    return\n\n"},
    };
    for (const FunctionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lower(program({c.function()})), c.dump);
    }
}

TEST(FunctionLowering, NumberingRestartsInEveryFunction) {
    // Each call builds a separate tree, so the two functions share no nodes.
    auto loop = [] {
        return block({whileLoop(binary("<", id("i"), integer(3)), block({step("PostIncrement", id("i"))}))});
    };
    // This is the text after the function's name. It fits both functions only if temporaries start
    // at _t0 and blocks at B1 again.
    const std::string perFunction =
        ":\nB1:\n\nB2:\n    _t0 = i >= 3\n    if _t0 goto B4\n\nB3:\n    _t1 = i + 1\n    i = _t1\n"
        "    goto B2\n\nB4:\n    return\n";
    // perFunction ends with one line break, and the "\n" after it makes the blank line that closes
    // a function.
    EXPECT_EQ(lower(program({function("void", "first", {}, loop()),
                             function("void", "second", {}, loop())})),
              "first" + perFunction + "\nsecond" + perFunction + "\n");
}

TEST(FunctionLowering, LowerStartsAfreshAndIgnoresEverythingButFunctions) {
    VornIR lowering;
    EXPECT_EQ(lowering.lower(nullptr).toString(), "");

    auto empty = program({});
    EXPECT_EQ(lowering.lower(empty.get()).toString(), "");

    auto one = program({function("void", "main", {}, block())});
    lowering.lower(one.get());
    // The same object lowers the same tree twice, and two functions here would mean that results
    // pile up. The reference returned is to the program the lowering keeps, so a later lower()
    // changes what it shows.
    const IRProgram& again = lowering.lower(one.get());
    ASSERT_EQ(again.getFunctions().size(), 1u);
    EXPECT_EQ(&again, &lowering.getProgram());
    EXPECT_EQ(lowering.getProgram().toString(), "main:\nB1:\n    return\n\n");
}

// The optimiser takes the program over to free it function by function: the
// lowering must keep no copy, and must lower the next tree as before.
TEST(FunctionLowering, HandsItsProgramOverAndLowersAgain) {
    auto one = program({function("void", "main", {}, block())});
    VornIR lowering;
    lowering.lower(one.get());
    // taken is a value of its own, so it stays usable for the last comparison, after the lowering
    // was emptied and run again.
    const IRProgram taken = lowering.takeProgram();
    EXPECT_EQ(taken.toString(), "main:\nB1:\n    return\n\n");
    EXPECT_TRUE(lowering.getProgram().getFunctions().empty());
    EXPECT_EQ(lowering.lower(one.get()).toString(), taken.toString());
}

// The lowering hands over a program whose successor lists are filled in.
TEST(FunctionLowering, SuccessorsAreBuiltForEveryFunction) {
    auto root = program({function(
        "void", "main", {},
        block({whileLoop(id("go"), block({ifThen(id("stop"), block({breakLoop()}))}))}))});
    VornIR lowering;
    // The blocks belong to the program inside lowering, so lowering has to outlive this reference.
    const auto& blocks = lowering.lower(root.get()).getFunctions().at(0).getBlocks();
    // Kept in the order in which the function stores its blocks: 1, 2, 3, 6, 5, 4, not sorted by
    // number. Order counts inside a successor list too, with the jump target before the
    // fall-through: B2 jumps to B4 when go is false and otherwise runs on into B3.
    std::vector<std::pair<int, std::vector<int>>> successors;
    for (const IRBasicBlock& block : blocks) {
        successors.emplace_back(block.getNumber(), block.getSuccessors());
    }
    // B1 entry, B2 loop test, B3 loop body with the if test, B6 the if body
    // (its break leaves the loop; the branch's own jump after it never runs),
    // B5 the if's done, B4 the loop's done.
    const std::vector<std::pair<int, std::vector<int>>> expected = {
        {1, {2}}, {2, {4, 3}}, {3, {5, 6}}, {6, {4}}, {5, {2}}, {4, {}}};
    EXPECT_EQ(successors, expected);
}

} // namespace
