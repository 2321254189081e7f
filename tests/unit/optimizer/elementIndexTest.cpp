// Copies and known integers reaching the index of an element, read or
// stored into, on small functions written as IR text.
#include "optimizerFixture.h"

#include "optimizer/operands.h"

namespace {

using namespace Optimizer;

struct PassCase {
    const char* before;
    // The function after the pass; nullptr where it must stay as it is.
    const char* after;
};

void expectCases(Pass pass, const std::vector<PassCase>& cases) {
    for (const PassCase& c : cases) {
        EXPECT_EQ(afterPass(pass, c.before), c.after ? c.after : c.before) << c.before;
    }
}

TEST(ElementIndexes, CopiesReachIndexesReadAndStoredInto) {
    expectCases(propagateCopies, {
        // The matrix kernel's inner loop: the copy right = _iv0 is no
        // longer read.
        {R"(B1:
    _t13 = _t12 + k
    left = _t13
    right = _iv0
    _t16 = a[left] * b[right]
    _iv0 = _iv0 + 300

)",
         R"(B1:
    _t13 = _t12 + k
    left = _t13
    right = _iv0
    _t16 = a[_t13] * b[_iv0]
    _iv0 = _iv0 + 300

)"},
        // An element store's index and its value; a copy, a unary operation
        // and an argument read elements too.
        {R"(B1:
    i = j
    a[i] = i
    x = a[i]
    _t0 = - a[i]
    arg a[i]

)",
         R"(B1:
    i = j
    a[j] = j
    x = a[j]
    _t0 = - a[j]
    arg a[j]

)"},
        // The index or its source written between the copy and the access.
        {R"(B1:
    i = j
    j = 1
    _t0 = a[i]
    k = m
    k = 2
    a[k] = 0

)",
         nullptr},
        // A copy of an element is no copy of a name: b[a[i]] is no index.
        {R"(B1:
    x = a[i]
    _t0 = b[x]

)",
         nullptr},
        // Only the index: the array an element names stays.
        {R"(B1:
    a = c
    _t0 = a[0]
    a[1] = 2

)",
         nullptr},
        // Another block's copy is not known here.
        {R"(B1:
    i = j

B2:
    _t0 = a[i]

)",
         nullptr},
    });
}

TEST(ElementIndexes, KnownIntegersReachIndexesReadAndStoredInto) {
    expectCases(propagateConstants, {
        {R"(B1:
    k = 3
    _t0 = b[k]
    a[k] = k
    _t1 = a[k] + 1

)",
         R"(B1:
    k = 3
    _t0 = b[3]
    a[3] = 3
    _t1 = a[3] + 1

)"},
        // The literal stored into an element is not what the element holds
        // for the passes: the next read of it stays a read.
        {R"(B1:
    a[0] = 3
    _t0 = a[0]
    return _t0

)",
         nullptr},
        // Rewritten before the access; no integer; not known in this block.
        {R"(B1:
    k = 3
    k = call g, 0
    _t0 = b[k]
    c = 'a'
    _t1 = s[c]
    t = true
    _t2 = s[t]
    if p goto B3

B2:
    _t3 = b[c]

)",
         nullptr},
    });
}

// The back end tells an element's accesses apart by its text: the text of
// a rebuilt element is that of its array and new index, and stays valid
// after the instruction text it came from is gone.
TEST(ElementIndexes, ARebuiltElementHasItsOwnText) {
    TextArena texts;
    IROperand element;
    {
        const std::string text = "values [ right ]";
        element = elementOperand(texts, readOperand(text), readOperand("_iv0"));
    }
    EXPECT_EQ(element.kind, IROperandKind::Element);
    EXPECT_EQ(element.text, "values[_iv0]");
    EXPECT_EQ(element.arrayName, "values");
    EXPECT_EQ(elementIndex(element).text, "_iv0");
    EXPECT_EQ(printOperand(element), "values[_iv0]");

    Function function = parseFunction("f", "B1:\n    k = 7\n    _t0 = b[k]\n    return _t0\n");
    const NameNumber array = numberOf(function.blocks[0].instructions[1].code.left);
    propagateConstants(function);
    const IROperand& read = function.blocks[0].instructions[1].code.left;
    EXPECT_EQ(read.text, "b[7]");
    EXPECT_EQ(read.arrayName, "b");
    EXPECT_EQ(numberOf(read), array);
    EXPECT_EQ(elementIndex(read).kind, IROperandKind::Integer);
}

} // namespace
