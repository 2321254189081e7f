// The DOT writer on small functions: the edge kinds a block's jumps give, the blocks without instructions, and what a label has to
// escape.
#include "explorer/cfgDot.h"
#include "explorer/displayText.h"

#include "shared/vornir-cfg/ir-program.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using BlockSpec = std::pair<int, std::vector<std::string>>;

// Blocks keep the order of specs, which decides both the entry block and where a block falls
// through to; their numbers need not ascend.
IRFunction functionOf(const std::string& name, const std::vector<BlockSpec>& specs) {
    IRFunction function(name);
    for (const auto& [number, instructions] : specs) {
        IRBasicBlock& block = function.addBlock(number);
        for (const std::string& text : instructions) {
            block.addInstruction(text, false);
        }
    }
    // Edges can lead to blocks added later, so the graph is built only once all blocks and their
    // instructions are in place.
    function.rebuildCFG();
    return function;
}

std::string dotOf(const IRFunction& function) {
    std::ostringstream out;
    Explorer::writeFunctionDot(function, out);
    return out.str();
}

// The edge lines of a function's graph, in order.
std::vector<std::string> edgesOf(const IRFunction& function) {
    // Only edge lines contain " -> " in these graphs, since none of the instruction texts used
    // here do. The indentation is cut off so that the expectations don't depend on it.
    std::istringstream lines(dotOf(function));
    std::vector<std::string> edges;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" -> ") != std::string::npos) {
            edges.push_back(line.substr(line.find_first_not_of(' ')));
        }
    }
    return edges;
}

TEST(CfgDot, EdgesFollowHowEachBlockEnds) {
    const IRFunction function = functionOf(
        "f", {{1, {"if c goto B3"}},      // target and fall-through
              {2, {"if c goto B3"}},      // the target is the next block too
              {3, {}},                    // empty: falls through
              {4, {"x = 1"}},             // falls through
              {5, {"goto B1"}},
              {6, {"call exit, 1"}},      // ends the program
              {7, {"return"}}});
    // A branch lists its target before its fall-through. B2's two edges would both lead to B3, so
    // they become one with both labels. B6 has no edge to B7 because call exit does not come back.
    EXPECT_EQ(edgesOf(function),
              (std::vector<std::string>{
                  "B1 -> B3 [label=\"taken\" color=\"#1a7f37\" fontcolor=\"#1a7f37\"];",
                  "B1 -> B2 [label=\"not taken\" style=dashed color=\"#b35900\" "
                  "fontcolor=\"#b35900\"];",
                  "B2 -> B3 [label=\"taken, not taken\"];",
                  "B3 -> B4;",
                  "B4 -> B5;",
                  "B5 -> B1;",
              }));
}

// Jumps before a block's last instruction have their edges, and whatever
// follows its first goto or return has none.
TEST(CfgDot, EveryJumpUpToTheFirstGotoOrReturnHasAnEdge) {
    const std::string taken = " [label=\"taken\" color=\"#1a7f37\" fontcolor=\"#1a7f37\"];";
    const std::string notTaken =
        " [label=\"not taken\" style=dashed color=\"#b35900\" fontcolor=\"#b35900\"];";
    const IRFunction function = functionOf(
        "f", {{1, {"goto B5", "goto B12"}},                          // a break, then the branch's goto
              {2, {"if _t0 goto B5", "if _t1 goto B6", "return c"}}, // an early return in a loop
              {3, {"if a goto B6", "x = 1"}},                        // falls through after a jump
              {4, {"if a goto B12", "goto B6", "goto B5"}},
              {5, {"if a goto B6", "if b goto B12", "if c goto B6"}},
              {6, {"return", "goto B1"}},
              {12, {}}});
    // B3 falls through after a conditional jump, so that edge is labelled "not taken" although x =
    // 1 comes last. In B4 the goto B6 ends the scan and goto B5 adds nothing. B5 reaches B6 by two
    // jumps and by falling through: one edge, placed where B6 was first named, ahead of B12. B12
    // is empty and last, so it has nowhere to fall.
    EXPECT_EQ(edgesOf(function), (std::vector<std::string>{
                                     "B1 -> B5;",
                                     "B2 -> B5" + taken,
                                     "B2 -> B6" + taken,
                                     "B3 -> B6" + taken,
                                     "B3 -> B4" + notTaken,
                                     "B4 -> B12" + taken,
                                     "B4 -> B6;",
                                     "B5 -> B6 [label=\"taken, not taken\"];",
                                     "B5 -> B12" + taken,
                                 }));
}

TEST(CfgDot, EntryBlockComesFirstAndAnEmptyBlockShowsItsNumber) {
    // B4 is added first and is therefore the entry, although B2 has the lower number.
    const std::string dot = dotOf(functionOf("g", {{4, {}}, {2, {"return"}}}));
    const auto entry = dot.find("B4 [label=<<B>B4</B><BR ALIGN=\"LEFT\"/>>];");
    ASSERT_NE(entry, std::string::npos) << dot;
    EXPECT_LT(entry, dot.find("B2 [label="));
}

TEST(CfgDot, LabelsEscapeWhatHtmlLikeLabelsAndDotStringsRead) {
    // A label passes through three steps. Byte 0x01 is first written as \x01, then backslashes are
    // doubled, because DOT would otherwise read \N as the node's name, and the HTML characters
    // become entities. Braces and bars are special only in record labels and stay. The graph's
    // name is an ordinary quoted string, so there the quote gets a backslash instead of an entity.
    const std::string dot = dotOf(functionOf(
        "q\"\\", {{1, {"s = \"<a> & \\\"b\\\" {c} | \\N\"", "t = '\x01'"}}}));
    EXPECT_NE(dot.find("digraph \"q\\\"\\\\\" {"), std::string::npos) << dot;
    EXPECT_NE(dot.find("s = &quot;&lt;a&gt; &amp; \\\\&quot;b\\\\&quot; {c} | \\\\N&quot;"
                       "<BR ALIGN=\"LEFT\"/>t = '\\\\x01'<BR ALIGN=\"LEFT\"/>"),
              std::string::npos)
        << dot;
}

// Both functions have a B1 and a B2. DOT treats equal node names as one node even across clusters,
// so each name carries its function's index, as in f0_B1 and f1_B1.
TEST(CfgDot, ProgramGraphHasAClusterPerFunctionWithNodesOfItsOwn) {
    IRProgram program;
    for (const char* name : {"a", "b"}) {
        IRFunction& function = program.addFunction(name);
        function.addBlock(1).addInstruction("goto B2", false);
        function.addBlock(2).addInstruction("return", false);
        function.rebuildCFG();
    }
    std::ostringstream out;
    Explorer::writeProgramDot(program, out);
    const std::string dot = out.str();
    for (const char* expected :
         {"digraph cfg {", "  subgraph cluster_0 {\n    label=\"a\";\n", "    f0_B1 -> f0_B2;",
          "  subgraph cluster_1 {\n    label=\"b\";\n", "    f1_B1 -> f1_B2;"}) {
        EXPECT_NE(dot.find(expected), std::string::npos) << expected << "\n" << dot;
    }
}

TEST(DisplayText, KeepsUtf8AndTabsAndWritesOtherBytesAsEscapes) {
    // In a malformed sequence each byte gets an escape of its own, and reading resumes with the
    // next valid character, as the "a" after \xc3 shows. The string with a NUL gives its length
    // because the literal would otherwise end there, and "\xc3" "a" is split because the a would
    // count as another hex digit.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain {text} | <b>", "plain {text} | <b>"},
        {"a\tb", "a\tb"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
        {"\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80", "\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80"},
        {"\x80", "\\x80"},                        // a continuation byte alone
        {"\xc0\x80", "\\xc0\\x80"},               // an overlong NUL
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},      // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // above U+10FFFF
        {"x\xe6\x97", "x\\xe6\\x97"},             // cut short at the end
        {"\xc3" "a", "\\xc3" "a"},                // a lead byte before ASCII
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Explorer::displayText(text), expected) << text;
    }
}

} // namespace
