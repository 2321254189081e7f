// Trees the lowering refuses: each raises one exception whose message the
// driver prints after "Compilation error: ".
#include "treeBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tree;

namespace {

// One refused tree and the complete message expected for it, including the "Internal error: "
// prefix.
struct Case {
    const char* name;
    // Returns a whole program rather than a statement, so a case can also break the function node
    // itself. The caller owns the tree.
    std::function<std::unique_ptr<Node>()> program;
    const char* message;
};

// Puts the statements in the body of a `void main()` without parameters, so that any error comes
// from the statements and not from the function around them.
std::unique_ptr<Node> mainWith(std::initializer_list<Node*> statements) {
    return program({function("void", "main", {}, block(statements))});
}

// Shapes that programs accepted by the analyser can reach.
TEST(InternalErrors, ReachableFromAnalysedPrograms) {
    // The break after `while (a) {}` shows that a loop's targets are dropped when the loop ends,
    // so a later break finds none. The for cases show that init and update are lowered as
    // statements: a bare name or sum is refused there just as `(count);` is.
    const std::vector<Case> cases = {
        {"break;", [] { return mainWith({breakLoop()}); }, "Internal error: break outside loop"},
        {"continue;", [] { return mainWith({continueLoop()}); },
         "Internal error: continue outside loop"},
        {"while (a) {} break;", [] { return mainWith({whileLoop(id("a"), block()), breakLoop()}); },
         "Internal error: break outside loop"},
        {"(count);", [] { return mainWith({parens(id("count"))}); },
         "Internal error: Unsupported statement node: ParenthesizedExpression"},
        {"for (i; i < 3; i++) {}",
         [] {
             // The condition and update are valid here, so the Identifier in the message can only
             // be the init.
             return mainWith({forLoop(id("i"), binary("<", id("i"), integer(3)),
                                      step("PostIncrement", id("i")), block())});
         },
         "Internal error: Unsupported statement node: Identifier"},
        {"for (; ; i + 1) {}",
         [] { return mainWith({forLoop(nullptr, nullptr, binary("+", id("i"), integer(1)), block())}); },
         "Internal error: Unsupported statement node: BinaryOp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message is compared in full, so a different node kind in it fails the case too.
        EXPECT_EQ(loweringError(c.program()), c.message);
    }
}

// Shapes only a broken earlier stage would hand over.
TEST(InternalErrors, MalformedTrees) {
    // Most of these leave out a child the lowering needs or use a node kind it does not know. The
    // child counts are minimums, hence "fewer than" in the messages.
    const std::vector<Case> cases = {
        {"cast left in the tree",
         [] {
             // A cast has a message of its own instead of the "Unsupported expression node" one,
             // because conversions should arrive already resolved to a named kind such as
             // `inttodouble`.
             Node* cast = new Node("CastExpression", new Node("Type", "int", 1), decimal(2.5), 1);
             return mainWith({declare("int", "x", cast)});
         },
         "Internal error: CastExpression should have been resolved during semantic analysis."},
        {"unknown expression", [] { return mainWith({assign(id("x"), new Node("Mystery", 1))}); },
         "Internal error: Unsupported expression node: Mystery"},
        {"unknown place", [] { return mainWith({assign(integer(1), integer(2))}); },
         "Internal error: Unsupported lvalue node: IntLiteral"},
        {"call without callee", [] { return mainWith({new Node("CallStatement", 1)}); },
         "Internal error: CallStatement node has no callee."},
        {"function without body",
         [] {
             // The return type and the parameter list make two of the three children required; the
             // missing one is the body.
             Node* f = new Node("FunctionDeclaration", "f", new Node("Type", "void", 1), 1);
             return program({f->addChild(new Node("ParameterList", 1))});
         },
         "Internal error: FunctionDeclaration node has fewer than 3 children."},
        {"parameter without type",
         [] { return program({function("void", "f", {new Node("Parameter", "n", 1)}, block())}); },
         "Internal error: FunctionDeclaration node has malformed parameter."},
        {"for without body",
         [] {
             // The three header nodes are all present, though empty, so the count stops at three
             // and only the body is missing.
             Node* loop = new Node("ForStatement", new Node("ForInit", 1), new Node("ForCondition", 1),
                                   new Node("ForUpdate", 1), 1);
             return mainWith({loop});
         },
         "Internal error: ForStatement node has fewer than 4 children."},
        {"declaration without declarators",
         [] { return mainWith({new Node("Declaration", new Node("Type", "int", 1), 1)}); },
         "Internal error: Declaration node has fewer than 2 children."},
        {"while without body", [] { return mainWith({new Node("WhileStatement", id("a"), 1)}); },
         "Internal error: WhileStatement node has fewer than 2 children."},
        {"unknown statement", [] { return mainWith({new Node("Mystery", 1)}); },
         "Internal error: Unsupported statement node: Mystery"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loweringError(c.program()), c.message);
    }
}

} // namespace
