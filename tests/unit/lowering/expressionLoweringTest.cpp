// Expressions, calls, places and assignment statements: the instructions
// each one emits and the temporaries it numbers, lowered as the only
// statement of `void main()`.
#include "treeBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tree;

namespace {

// A literal is stored directly, while a variable or element on the right is first read into a
// temporary. An operation already leaves its result in one, so no second copy is made: in `a[i] =
// b[2] + 1` the element b[2] is used in place as an operand, the sum goes to _t0 and _t0 to a[i].
// Parentheses around the target leave no trace.
TEST(ExpressionLowering, AssignmentCopiesPlacesThroughATemporary) {
    // Each entry gives the source text, a function that builds the tree and the expected
    // instructions. The closing `return` is the one that ends `void main()`, not part of the
    // statement.
    expectLowerings({
        {"x = y", [] { return assign(id("x"), id("y")); }, {"_t0 = y", "x = _t0", "return"}},
        {"x = 7", [] { return assign(id("x"), integer(7)); }, {"x = 7", "return"}},
        {"x = y + 1", [] { return assign(id("x"), binary("+", id("y"), integer(1))); },
         {"_t0 = y + 1", "x = _t0", "return"}},
        {"x = a[i]", [] { return assign(id("x"), element("a", id("i"))); },
         {"_t0 = a[i]", "x = _t0", "return"}},
        {"a[i] = b[2] + 1",
         [] { return assign(element("a", id("i")), binary("+", element("b", integer(2)), integer(1))); },
         {"_t0 = b[2] + 1", "a[i] = _t0", "return"}},
        {"a[0] = 'z'", [] { return assign(element("a", integer(0)), character('z')); },
         {"a[0] = 'z'", "return"}},
        {"(x) = y", [] { return assign(parens(id("x")), id("y")); },
         {"_t0 = y", "x = _t0", "return"}},
    });
}

// An operation takes its number only when it is emitted, after its operands, so numbers rise in
// the order the instructions run. Names and literals are used as they are, and parentheses emit
// nothing. A `!` computed as a value is printed with a space, `! done`, unlike the `!_t0` form
// that negates a branch condition.
TEST(ExpressionLowering, OperandsAreNumberedBeforeTheirOperation) {
    expectLowerings({
        {"x = (a + b) * (c - d)",
         [] {
             // The left operand is lowered first: a + b takes _t0, c - d takes _t1, and the
             // product that needs both takes _t2.
             return assign(id("x"), binary("*", binary("+", id("a"), id("b")),
                                           binary("-", id("c"), id("d"))));
         },
         {"_t0 = a + b", "_t1 = c - d", "_t2 = _t0 * _t1", "x = _t2", "return"}},
        {"x = -y", [] { return assign(id("x"), unary("-", id("y"))); },
         {"_t0 = - y", "x = _t0", "return"}},
        {"b = !done", [] { return assign(id("b"), unary("!", id("done"))); },
         {"_t0 = ! done", "b = _t0", "return"}},
        {"x = +(-y)", [] { return assign(id("x"), unary("+", unary("-", id("y")))); },
         {"_t0 = - y", "_t1 = + _t0", "x = _t1", "return"}},
        // Both operands of && are computed: there is no short circuit.
        {"b = ok && check()",
         [] { return assign(id("b"), binary("&&", id("ok"), call("check", "boolean"))); },
         {"_t0 = call check, 0", "_t1 = ok && _t0", "b = _t1", "return"}},
        {"s = \"a + b\" + t",
         [] { return assign(id("s"), binary("+", text("a + b"), id("t"))); },
         {"_t0 = \"a + b\" + t", "s = _t0", "return"}},
        {"x = ((y))", [] { return assign(id("x"), parens(parens(binary("/", id("y"), integer(2))))); },
         {"_t0 = y / 2", "x = _t0", "return"}},
    });
}

// The kind of conversion carried by the node becomes the operator of the instruction. Literal
// operands are not folded: `(int) 'A'` still emits `chartoint 'A'` and stores the temporary, so
// the conversion is left to run time.
TEST(ExpressionLowering, ConversionsTakeTheirOperandThenATemporary) {
    expectLowerings({
        {"double d = (double) n",
         [] { return declare("double", "d", convert("inttodouble", id("n"), "double")); },
         {"_t0 = inttodouble n", "d = _t0", "return"}},
        {"int c = (int) 'A'",
         [] { return declare("int", "c", convert("chartoint", character('A'), "int")); },
         {"_t0 = chartoint 'A'", "c = _t0", "return"}},
        {"character c = (character) 66",
         [] { return declare("character", "c", convert("inttochar", integer(66), "character")); },
         {"_t0 = inttochar 66", "c = _t0", "return"}},
        {"string s = (string) 2.5",
         [] { return declare("string", "s", convert("doubletostring", decimal(2.5), "string")); },
         {"_t0 = doubletostring 2.5", "s = _t0", "return"}},
        {"string s = (string) flag",
         [] { return declare("string", "s", convert("booltostring", id("flag"), "string")); },
         {"_t0 = booltostring flag", "s = _t0", "return"}},
    });
}

// Queuing waits until all arguments are computed because an argument may itself be a call. In `g(a
// + 1, h(b))`, queuing _t0 before h is called would put it among the arguments pending at `call h,
// 1`. The number after the name says how many arguments belong to the call. A void call takes no
// temporary.
TEST(ExpressionLowering, CallsQueueEveryArgumentAfterComputingThemAll) {
    expectLowerings({
        {"x = f(a, 2) * 3",
         [] { return assign(id("x"), binary("*", call("f", "int", {id("a"), integer(2)}), integer(3))); },
         {"arg a", "arg 2", "_t0 = call f, 2", "_t1 = _t0 * 3", "x = _t1", "return"}},
        {"x = g(h(1))",
         [] { return assign(id("x"), call("g", "int", {call("h", "int", {integer(1)})})); },
         {"arg 1", "_t0 = call h, 1", "arg _t0", "_t1 = call g, 1", "x = _t1", "return"}},
        {"x = g(a + 1, h(b))",
         [] {
             // The sum takes _t0 and the nested call, with its own `arg b`, takes _t1. Only then
             // are _t0 and _t1 queued, in source order, for the outer call, whose result is _t2.
             return assign(id("x"), call("g", "int", {binary("+", id("a"), integer(1)),
                                                      call("h", "int", {id("b")})}));
         },
         {"_t0 = a + 1", "arg b", "_t1 = call h, 1", "arg _t0", "arg _t1", "_t2 = call g, 2",
          "x = _t2", "return"}},
        {"tick()", [] { return call("tick", "void"); }, {"call tick, 0", "return"}},
        {"report(\"n\", a[i])",
         [] { return call("report", "void", {text("n"), element("a", id("i"))}); },
         {"arg \"n\"", "arg a[i]", "call report, 2", "return"}},
        // A non-void call as a statement still stores its result.
        {"next()", [] { return call("next", "int"); }, {"_t0 = call next, 0", "return"}},
        // A call the analyser never typed is lowered with a result.
        {"untyped f()", [] { return call("f", ""); }, {"_t0 = call f, 0", "return"}},
    });
}

// As statements, the prefix and postfix forms give the same two instructions, because nothing uses
// their value and the old one need not be saved. The right side of a compound assignment is
// computed before the target is read: `a[i] -= x * 2` puts the product in _t0, then a[i] - _t0 in
// _t1, and writes _t1 back.
TEST(ExpressionLowering, CompoundAssignmentsAndIncrements) {
    expectLowerings({
        {"total += 2", [] { return compound("+=", id("total"), integer(2)); },
         {"_t0 = total + 2", "total = _t0", "return"}},
        {"a[i] -= x * 2",
         [] { return compound("-=", element("a", id("i")), binary("*", id("x"), integer(2))); },
         {"_t0 = x * 2", "_t1 = a[i] - _t0", "a[i] = _t1", "return"}},
        {"i--", [] { return step("PostDecrement", id("i")); },
         {"_t0 = i - 1", "i = _t0", "return"}},
        {"--i", [] { return step("PreDecrement", id("i")); },
         {"_t0 = i - 1", "i = _t0", "return"}},
        {"i++", [] { return step("PostIncrement", id("i")); },
         {"_t0 = i + 1", "i = _t0", "return"}},
        {"++a[k]", [] { return step("PreIncrement", element("a", id("k"))); },
         {"_t0 = a[k] + 1", "a[k] = _t0", "return"}},
        {"(x)++", [] { return step("PostIncrement", parens(id("x"))); },
         {"_t0 = x + 1", "x = _t0", "return"}},
    });
}

// Inside an expression an increment yields the old value (postfix) or the
// new one (prefix), and an assignment yields the place it wrote.
TEST(ExpressionLowering, IncrementsAndAssignmentsAsValues) {
    // Both increment forms save the old value in _t0 and compute the new one in _t1; they differ
    // only in which of the two is handed on. Starting from i = 5, `x = i++` gives x = 5 and i = 6,
    // while `x = --i` gives 4 for both. The place yielded by an inner assignment is used directly,
    // so `x = (y = 3)` ends in `x = y`, without the temporary a plain `x = y` takes.
    expectLowerings({
        {"x = i++", [] { return assign(id("x"), step("PostIncrement", id("i"))); },
         {"_t0 = i", "_t1 = _t0 + 1", "i = _t1", "x = _t0", "return"}},
        {"x = --i", [] { return assign(id("x"), step("PreDecrement", id("i"))); },
         {"_t0 = i", "_t1 = _t0 - 1", "i = _t1", "x = _t1", "return"}},
        {"x = a[0]++", [] { return assign(id("x"), step("PostIncrement", element("a", integer(0)))); },
         {"_t0 = a[0]", "_t1 = _t0 + 1", "a[0] = _t1", "x = _t0", "return"}},
        {"x = (y = 3)", [] { return assign(id("x"), assign(id("y"), integer(3))); },
         {"y = 3", "x = y", "return"}},
        {"x = (y += 3)", [] { return assign(id("x"), compound("+=", id("y"), integer(3))); },
         {"_t0 = y + 3", "y = _t0", "x = y", "return"}},
    });
}

} // namespace
