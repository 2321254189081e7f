// The analyser's errors point at the token or name they are about, on the
// line the message prints.
#include "sourceAnalysis.h"

#include <gtest/gtest.h>

namespace {

struct RangeCase {
    std::string source;
    std::vector<std::string> errors;
};

TEST(SemanticErrorRanges, PointAtTheOffendingTokenOrName) {
    const std::vector<RangeCase> cases = {
        {"void main() {\n  int x = 1;\n  x = zz + 1;\n}",
         {"Semantic error 3:7-9: Undeclared identifier: 'zz'."}},
        {"void main() {\n  int x = 1;\n  double d = 2.0;\n  print(x  +  d);\n}",
         {"Semantic error 4:12-13: Different types of operands can't be used in the binary "
          "operation. Left operand type: 'int', right operand type: 'double'."}},
        {"void main() {\n  string s = \"\xc3\xa9\";\n  int n = s;\n}",
         {"Semantic error 3:7-8: Cannot assign value of type 'string' to type 'int'."}},
        {"int f(int a) { return a; }\nvoid main() {\n\tint r = f(1, 2);\n}",
         {"Semantic error 3:10-11: Argument count mismatch in function call to 'f'. Expected "
          "1 arguments, but got 2."}},
        {"void main(int p) {\n}",
         {"Semantic error 1:6-10: Function 'main' must not take parameters."}},
        // The name on a later line than the type the message's line is that
        // of: the columns are unknown rather than on another line.
        {"int\nmain() {\n  return 1;\n}",
         {"Semantic error 1:0-0: The 'main' function must have a return type of 'void'."}},
        {"void main() {\n  int a = 1;\n  int a = 2;\n}",
         {"Semantic error 3:7-8: Symbol 'a' already exists in scope 'main'."}},
    };
    for (const RangeCase& c : cases) {
        EXPECT_EQ(sourceAnalysis::analyzeSource(c.source).errors, c.errors) << c.source;
    }
}

} // namespace
