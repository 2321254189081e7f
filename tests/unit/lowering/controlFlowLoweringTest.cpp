// Loops and branches: block numbers, the order blocks join the function,
// the negated conditions they jump on, and the targets of break and
// continue.
#include "treeBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tree;

namespace {

// `void main() { if (condition) {} }`: the test lands in B1, done is B2.
std::string ifTest(const std::vector<std::string>& test, const std::string& operand) {
    // B2 is numbered before B3 but printed after it: the done block takes its number first, so
    // that jumps can name it, and joins the function last, once the body is in place.
    std::string dump = "main:\nB1:\n";
    for (const std::string& instruction : test) {
        // An empty list adds no line here, so for `!ready` the dump goes straight from `B1:` to
        // `if ready goto B2`.
        dump += "    " + instruction + "\n";
    }
    // The jump is taken when the operand is true, which is when the source condition fails;
    // otherwise control falls into B3, the empty body. That body still ends in an explicit `goto
    // B2`, although B2 is the next block.
    return dump + "    if " + operand + " goto B2\n\nB3:\n    goto B2\n\nB2:\n    return\n\n";
}

// A comparison is turned into its opposite and a `!` is dropped, so neither needs an extra
// instruction for the negation. The temporary numbers show the order of work: in `n + 1 < f(n)`
// the operands take _t0 and _t1 and the flipped comparison takes _t2, while in `x == 1 || y == 2`
// the negation reserves _t0 before _t1 to _t3 are computed, yet is emitted last.
TEST(ConditionLowering, JumpsOnTheNegatedCondition) {
    struct Case {
        const char* name;
        // Called inside the loop below, so a case's tree is built only when that case runs.
        std::function<Node*()> condition;
        // Instructions expected in B1 before the jump. The list is empty when the operand of a `!`
        // is a plain name or an element, which the jump can test directly.
        std::vector<std::string> test;
        const char* operand;
    };
    const std::vector<Case> cases = {
        {"a < b", [] { return binary("<", id("a"), id("b")); }, {"_t0 = a >= b"}, "_t0"},
        {"a <= b", [] { return binary("<=", id("a"), id("b")); }, {"_t0 = a > b"}, "_t0"},
        {"a > b", [] { return binary(">", id("a"), id("b")); }, {"_t0 = a <= b"}, "_t0"},
        {"a >= b", [] { return binary(">=", id("a"), id("b")); }, {"_t0 = a < b"}, "_t0"},
        {"a == b", [] { return binary("==", id("a"), id("b")); }, {"_t0 = a != b"}, "_t0"},
        {"a != b", [] { return binary("!=", id("a"), id("b")); }, {"_t0 = a == b"}, "_t0"},
        {"(a < b)", [] { return parens(binary("<", id("a"), id("b"))); }, {"_t0 = a >= b"}, "_t0"},
        {"n + 1 < f(n)",
         [] { return binary("<", binary("+", id("n"), integer(1)), call("f", "int", {id("n")})); },
         {"_t0 = n + 1", "arg n", "_t1 = call f, 1", "_t2 = _t0 >= _t1"}, "_t2"},
        // The operand of a "!" is itself the negated condition.
        {"!ready", [] { return unary("!", id("ready")); }, {}, "ready"},
        {"!(a < b)", [] { return unary("!", binary("<", id("a"), id("b"))); }, {"_t0 = a < b"}, "_t0"},
        {"!flags[i]", [] { return unary("!", element("flags", id("i"))); }, {}, "flags[i]"},
        // Anything else is negated explicitly, its temporary taken first.
        {"a && b", [] { return binary("&&", id("a"), id("b")); }, {"_t1 = a && b", "_t0 = !_t1"}, "_t0"},
        {"x == 1 || y == 2",
         [] { return binary("||", binary("==", id("x"), integer(1)), binary("==", id("y"), integer(2))); },
         {"_t1 = x == 1", "_t2 = y == 2", "_t3 = _t1 || _t2", "_t0 = !_t3"}, "_t0"},
        {"true", [] { return boolean(true); }, {"_t0 = !true"}, "_t0"},
        {"ready", [] { return id("ready"); }, {"_t0 = !ready"}, "_t0"},
        {"flags[i]", [] { return element("flags", id("i")); }, {"_t0 = !flags[i]"}, "_t0"},
        {"-x", [] { return unary("-", id("x")); }, {"_t1 = - x", "_t0 = !_t1"}, "_t0"},
        {"a - b", [] { return binary("-", id("a"), id("b")); }, {"_t1 = a - b", "_t0 = !_t1"}, "_t0"},
        {"done()", [] { return call("done", "boolean"); }, {"_t1 = call done, 0", "_t0 = !_t1"}, "_t0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The body is empty in all cases, so the dumps differ only in the test and its operand.
        EXPECT_EQ(lowerMain({ifThen(c.condition(), block())}), ifTest(c.test, c.operand));
    }
}

// The test is B2, the body B3 and the done block B4. B1 has no jump and falls into the test; the
// test must be a block of its own because the `goto B2` closing the body comes back to it on each
// pass.
TEST(LoopLowering, WhileTakesThreeConsecutiveBlocks) {
    EXPECT_EQ(lowerMain({whileLoop(binary("<", id("x"), integer(10)), block())}),
              "main:\nB1:\n\n"
              "B2:\n    _t0 = x >= 10\n    if _t0 goto B4\n\n"
              "B3:\n    goto B2\n\n"
              "B4:\n    return\n\n");
}

TEST(LoopLowering, ForRunsInitInPlaceAndTakesFourBlocks) {
    // The blocks are test B2, body B3, update B4 and done B5. The init belongs to none of them: `i
    // = 0` follows `n = 3` in B1, outside the blocks that repeat, so it runs once. The update is
    // emitted after the body, which is why it gets _t1 while the test has _t0.
    auto loop = forLoop(declare("int", "i", integer(0)), binary("<", id("i"), id("n")),
                        step("PostIncrement", id("i")), block({print({id("s")})}));
    EXPECT_EQ(lowerMain({assign(id("n"), integer(3)), loop}),
              "main:\nB1:\n    n = 3\n    i = 0\n\n"
              "B2:\n    _t0 = i >= n\n    if _t0 goto B5\n\n"
              "B3:\n    arg s\n    call print, 1\n    goto B4\n\n"
              "B4:\n    _t1 = i + 1\n    i = _t1\n    goto B2\n\n"
              "B5:\n    return\n\n");
}

// All four blocks are kept even when the header is empty: B2 has no instructions and B4 only jumps
// back. Without a condition nothing in B2 leads to B5, so the break is the one way out. Its `goto
// B5` does not end the body's lowering, and the usual `goto B4` still follows it.
TEST(LoopLowering, ForWithoutHeaderFallsIntoItsBody) {
    EXPECT_EQ(lowerMain({forLoop(nullptr, nullptr, nullptr, block({breakLoop()}))}),
              "main:\nB1:\n\n"
              "B2:\n\n"
              "B3:\n    goto B5\n    goto B4\n\n"
              "B4:\n    goto B2\n\n"
              "B5:\n    return\n\n");
}

TEST(LoopLowering, ForHeaderAcceptsStatementsAndCalls) {
    // An assignment can stand where a declaration usually does, and lands in B1 in the same way.
    // The update is a void call, so B4 holds the argument and the call without any temporary.
    auto loop = forLoop(assign(id("i"), integer(0)), nullptr, call("advance", "void", {id("i")}),
                        block());
    EXPECT_EQ(lowerMain({loop}),
              "main:\nB1:\n    i = 0\n\n"
              "B2:\n\n"
              "B3:\n    goto B4\n\n"
              "B4:\n    arg i\n    call advance, 1\n    goto B2\n\n"
              "B5:\n    return\n\n");
}

// break leaves and continue repeats the innermost loop; a for's continue
// goes through its update.
TEST(LoopLowering, BreakAndContinueTargetTheInnermostLoop) {
    // Both jumps sit inside an if, which has blocks of its own but must not become a target:
    // continue goes to B7, the update, and break to B8, the inner done block.
    auto inner = forLoop(nullptr, id("more"), step("PostIncrement", id("j")),
                         block({ifThen(id("skip"), block({continueLoop()})),
                                ifThen(id("stop"), block({breakLoop()}))}));
    // The continue and break after the inner loop check that the outer targets are back in force
    // once it ends. They land in B8, where the rest of the outer body goes on, as `goto B2` and
    // `goto B4`, followed by the body's own closing `goto B2`. B3 stays empty because the inner
    // loop has no init and its test starts a new block.
    auto outer = whileLoop(id("running"), block({inner, continueLoop(), breakLoop()}));
    // while: 2 test, 3 body, 4 done; for: 5 test, 6 body, 7 update, 8 done;
    // first if: 9 done, 10 body; second if: 11 done, 12 body.
    EXPECT_EQ(lowerMain({outer}),
              "main:\nB1:\n\n"
              "B2:\n    _t0 = !running\n    if _t0 goto B4\n\n"
              "B3:\n\n"
              "B5:\n    _t1 = !more\n    if _t1 goto B8\n\n"
              "B6:\n    _t2 = !skip\n    if _t2 goto B9\n\n"
              "B10:\n    goto B7\n    goto B9\n\n"
              "B9:\n    _t3 = !stop\n    if _t3 goto B11\n\n"
              "B12:\n    goto B8\n    goto B11\n\n"
              "B11:\n    goto B7\n\n"
              "B7:\n    _t4 = j + 1\n    j = _t4\n    goto B5\n\n"
              "B8:\n    goto B2\n    goto B4\n    goto B2\n\n"
              "B4:\n    return\n\n");
}

TEST(BranchLowering, IfWithElseIfsAndElseNumbersFromDone) {
    // A failed test jumps to the next clause: a to B4, b to B6 and c to B8. Each tested body needs
    // `goto B2` to skip the clauses printed after it, while the else body in B8 comes right before
    // B2 and falls into it.
    auto statement = ifThen(id("a"), block({assign(id("x"), integer(1))}),
                            {elseIf(id("b"), block({assign(id("x"), integer(2))})),
                             elseIf(id("c"), block({assign(id("x"), integer(3))}))},
                            block({assign(id("x"), integer(4))}));
    // done 2; bodies 3, 5, 7; conditions 4, 6; else 8.
    EXPECT_EQ(lowerMain({statement}),
              "main:\nB1:\n    _t0 = !a\n    if _t0 goto B4\n\n"
              "B3:\n    x = 1\n    goto B2\n\n"
              "B4:\n    _t1 = !b\n    if _t1 goto B6\n\n"
              "B5:\n    x = 2\n    goto B2\n\n"
              "B6:\n    _t2 = !c\n    if _t2 goto B8\n\n"
              "B7:\n    x = 3\n    goto B2\n\n"
              "B8:\n    x = 4\n\n"
              "B2:\n    return\n\n");
}

// The last test may jump to an else block only if there is one. Without it the jump goes to B2 and
// no block number is used up: in the if/elseif case a fails to B4, where b is tested, and b fails
// straight to B2.
TEST(BranchLowering, MissingElseSendsTheLastTestToDone) {
    struct Case {
        const char* name;
        std::function<Node*()> statement;
        const char* dump;
    };
    const std::vector<Case> cases = {
        {"if/else",
         [] { return ifThen(id("a"), block({assign(id("x"), integer(1))}), {}, block({assign(id("x"), integer(2))})); },
         "main:\nB1:\n    _t0 = !a\n    if _t0 goto B4\n\nB3:\n    x = 1\n    goto B2\n\n"
         "B4:\n    x = 2\n\nB2:\n    return\n\n"},
        {"if/elseif",
         [] { return ifThen(id("a"), block(), {elseIf(id("b"), block())}); },
         "main:\nB1:\n    _t0 = !a\n    if _t0 goto B4\n\nB3:\n    goto B2\n\n"
         "B4:\n    _t1 = !b\n    if _t1 goto B2\n\nB5:\n    goto B2\n\nB2:\n    return\n\n"},
        {"if with an empty else clause",
         [] {
             Node* statement = ifThen(id("a"), block());
             // An else clause with no block inside counts as no else at all: the test jumps to B2
             // and no B4 appears.
             statement->addChild(new Node("ElseClause", 1));
             return statement;
         },
         "main:\nB1:\n    _t0 = !a\n    if _t0 goto B2\n\nB3:\n    goto B2\n\nB2:\n    return\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lowerMain({c.statement()}), c.dump);
    }
}

// int sum(int n) {
//     int total = 0;
//     for (int i = 1; i <= n; i++) { if (i == 3) { continue; } total += i; }
//     return total;
// }
TEST(ControlFlowLowering, SumExample) {
    // The continue must reach the update in B4, not the test in B2; otherwise i would stay 3 and
    // the loop would never end. With n = 4 the sum is 1 + 2 + 4 = 7.
    auto body = block({ifThen(binary("==", id("i"), integer(3)), block({continueLoop()})),
                       compound("+=", id("total"), id("i"))});
    // Both declarations end up in B1 after the parameter, since a for's init goes into the block
    // that is current when the loop starts. The if inside the loop is numbered after the loop's
    // four blocks, so its done block is B6 and its body B7.
    auto sum = function("int", "sum", {parameter("int", "n")},
                        block({declare("int", "total", integer(0)),
                               forLoop(declare("int", "i", integer(1)),
                                       binary("<=", id("i"), id("n")),
                                       step("PostIncrement", id("i")), body),
                               ret(id("total"))}));
    // The returned variable is first copied into _t4, and no bare `return` is added after it,
    // unlike in the void functions above.
    EXPECT_EQ(lower(program({sum})),
              "sum:\n"
              "B1:\n    param int n\n\n    total = 0\n    i = 1\n\n"
              "B2:\n    _t0 = i > n\n    if _t0 goto B5\n\n"
              "B3:\n    _t1 = i != 3\n    if _t1 goto B6\n\n"
              "B7:\n    goto B4\n    goto B6\n\n"
              "B6:\n    _t2 = total + i\n    total = _t2\n    goto B4\n\n"
              "B4:\n    _t3 = i + 1\n    i = _t3\n    goto B2\n\n"
              "B5:\n    _t4 = total\n    return _t4\n\n");
}

} // namespace
