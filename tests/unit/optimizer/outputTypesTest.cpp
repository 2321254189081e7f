// The names the passes make, in the model they write: each has the type of
// the value it holds, and the whole function passes the verifier's check
// that every name and operand is typed.
#include "optimizer/function.h"
#include "optimizer/passes.h"
#include "shared/vornir-cfg/ir-verifier.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// A type as the analyser spells it, in a failure's message.
void PrintTo(IRValueType type, std::ostream* out) {
    // GoogleTest finds this overload by argument-dependent lookup, so it stands in the global
    // namespace with IRValueType, not in the anonymous one below. An empty spelling prints as
    // "none", since a blank would be lost in the message.
    const std::string_view spelling = typeSpelling(type);
    *out << (spelling.empty() ? "none" : spelling);
}

namespace {

using namespace Optimizer;
using T = IRValueType;

struct TypedName {
    const char* spelling;
    IRNameKind kind;
    IRValueType type;
};

// A function of the model as the lowering leaves it: its names declared
// with their types first, so every operand read from the text takes its
// name's type.
IRFunction typedFunction(const std::vector<TypedName>& names, const std::string& text) {
    IRFunction function("f");
    for (const TypedName& name : names) {
        function.names().number(name.spelling, name.kind, name.type);
    }
    std::istringstream lines(text);
    // Null until the first label, so the text must open with one: an instruction line before it
    // would go through a null pointer.
    IRBasicBlock* block = nullptr;
    for (std::string line; std::getline(lines, line);) {
        const std::string_view trimmed = trimText(line);
        // The raw strings start with a line break, so their first line is empty. Skipping it also
        // keeps front() and back() below off an empty view.
        if (trimmed.empty()) {
            continue;
        }
        if (trimmed.front() == 'B' && trimmed.back() == ':') {
            // std::stoi stops at the colon: "B12:" is cut to "12:" and gives 12.
            block = &function.addBlock(std::stoi(std::string(trimmed.substr(1))));
        } else {
            block->addInstruction(std::string(trimmed), false);
        }
    }
    // Waits for the last line because a jump can name a block added after it, as `if _t0 goto B3`
    // in B1 does.
    function.rebuildCFG();
    return function;
}

// The types of the output's names that start with `prefix`.
std::map<std::string, IRValueType> madeNames(const IRFunction& function,
                                             const std::string& prefix) {
    std::map<std::string, IRValueType> types;
    for (std::uint32_t number = 0; number < function.names().size(); ++number) {
        const IRName& name = function.names()[number];
        // The inputs use none of the prefixes _iv, _tr and _si, so what matches was made by the
        // pass.
        if (name.spelling.starts_with(prefix)) {
            types.emplace(name.spelling, name.type);
        }
    }
    return types;
}

// names and text together are typedFunction's input. expected is the full set of names under
// prefix, so one name too many fails as surely as a wrong type.
struct Case {
    const char* name;
    bool (*pass)(Function&);
    std::vector<TypedName> names;
    const char* text;
    const char* prefix;
    std::map<std::string, IRValueType> expected;
};

TEST(OutputTypes, EveryNameAPassMakesHasItsValuesType) {
    const auto P = IRNameKind::Parameter;
    const auto L = IRNameKind::Local;
    const auto N = IRNameKind::Temporary;
    // Where a function holds several types, a type taken from the wrong name shows. In the last
    // case _si0 copies x and is Double, _si1 copies the comparison _t0 and is Boolean, and _si2 to
    // _si4 copy the Double temporaries _t1 to _t3.
    const std::vector<Case> cases = {
        {"induction variable: the product's type", reduceInductionVariables,
         {{"n", P, T::Int}, {"m", P, T::Int}, {"s", L, T::Int}, {"k", L, T::Int},
          {"_t0", N, T::Boolean}, {"_t1", N, T::Int}, {"_t2", N, T::Int}},
         R"(
B1:
    param int n
    param int m
    s = 0
    k = 0
B2:
    _t0 = k >= n
    if _t0 goto B3
    _t1 = k * m
    s = _t1
    _t2 = k + 1
    k = _t2
    goto B2
B3:
    return s
)",
         "_iv", {{"_iv0", T::Int}}},
        {"tail call: each argument's copy has its parameter's type", removeTailRecursion,
         {{"x", P, T::Double}, {"n", P, T::Int}, {"_t0", N, T::Boolean}, {"_t1", N, T::Double},
          {"_t2", N, T::Int}, {"_t3", N, T::Double}},
         R"(
B1:
    param double x
    param int n
    _t0 = n == 0
    if _t0 goto B2
    _t1 = x * 2.0
    _t2 = n - 1
    arg _t1
    arg _t2
    _t3 = call f, 2
    return _t3
B2:
    return x
)",
         "_tr", {{"_tr0", T::Double}, {"_tr1", T::Int}}},
        {"accumulated sum: the accumulator and the totals are the sum's", removeTailRecursion,
         {{"c", P, T::Character}, {"_t0", N, T::Boolean}, {"_t1", N, T::Character},
          {"_t2", N, T::Character}, {"_t3", N, T::Character}},
         R"(
B1:
    param character c
    _t0 = c == 0
    if _t0 goto B2
    _t1 = c - 1
    arg _t1
    _t2 = call f, 1
    _t3 = c + _t2
    return _t3
B2:
    return c
)",
         "_tr", {{"_tr0", T::Character}, {"_tr1", T::Character}, {"_tr2", T::Character}}},
        {"inlined copy: the parameter's and each name's own type", inlineSelfCalls,
         {{"x", P, T::Double}, {"_t0", N, T::Boolean}, {"_t1", N, T::Double},
          {"_t2", N, T::Double}, {"_t3", N, T::Double}},
         R"(
B1:
    param double x
    _t0 = x < 1.0
    if _t0 goto B2
    _t1 = x - 1.0
    arg _t1
    _t2 = call f, 1
    _t3 = _t2 + 1.0
    return _t3
B2:
    return x
)",
         "_si",
         {{"_si0", T::Double}, {"_si1", T::Boolean}, {"_si2", T::Double}, {"_si3", T::Double},
          {"_si4", T::Double}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IRFunction input = typedFunction(c.names, c.text);
        // Checked before the pass runs, so that an untyped name in the table is not blamed on the
        // pass. A failed ASSERT leaves the whole test, later cases included.
        ASSERT_EQ(verifyFunction(input, IRTyping::Complete), std::vector<std::string>{});
        Function function = readFunction(input);
        ASSERT_TRUE(c.pass(function));
        IRProgram written;
        writeFunction(function, written);
        const IRFunction& output = written.getFunctions().front();
        EXPECT_EQ(madeNames(output, c.prefix), c.expected) << written.toString();
        // The map covers only the names under the prefix; this also covers the operands that use
        // them and what was carried over from the input.
        EXPECT_EQ(verifyFunction(output, IRTyping::Complete), std::vector<std::string>{});
    }
}

} // namespace
