// The trees the actions build for accepted input: kinds, values, child
// order, and the lines the nodes carry.
#include "frontend/frontendHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using frontendHarness::parse;
using frontendHarness::shape;

// The source holds bare statements without a function around them; the shape lists the statements
// of the body in order, with a space between them.
struct ShapeCase {
    std::string source;
    std::string shape;
};

// The statements of a function body, as shapes.
void expectStatements(const std::vector<ShapeCase>& cases) {
    for (const ShapeCase& c : cases) {
        // A fresh function name for each case keeps duplicate-function messages out, since the
        // diagnostics must be empty. Names used without a declaration, such as f or c, bring no
        // message from the parser.
        const std::string source =
            "void " + frontendHarness::uniqueFunctionName() + "() {\n" + c.source + "\n}";
        const frontendHarness::Parse outcome = parse(source);
        // A failed ASSERT leaves only this helper: the remaining cases are skipped, but the
        // calling test carries on after the call.
        ASSERT_EQ(outcome.result, 0) << "source: " << c.source << "\n" << outcome.diagnostics;
        EXPECT_EQ(outcome.diagnostics, "") << "source: " << c.source;
        ASSERT_TRUE(outcome.tree);
        EXPECT_EQ(frontendHarness::statementShapes(outcome.tree.get()), c.shape)
            << "source: " << c.source;
    }
}

TEST(TreeShape, EmptyProgram) {
    for (const std::string source : {"", "# only a comment\n", "#{\n}#\n\n"}) {
        const frontendHarness::Parse outcome = parse(source);
        EXPECT_EQ(outcome.result, 0);
        ASSERT_TRUE(outcome.tree);
        EXPECT_EQ(frontendHarness::lines(outcome.tree.get()), "Program@1 ExternalList@1");
        EXPECT_EQ(shape(outcome.tree.get()), "Program(ExternalList:0)");
    }
}

TEST(TreeShape, Functions) {
    const frontendHarness::Parse outcome =
        parse("int tf1(int a, double b) { return a; }\nvoid tf2() {}\n");
    ASSERT_EQ(outcome.result, 0) << outcome.diagnostics;
    // A function's children come in the order type, parameter list, block. tf2 has neither
    // parameters nor statements, yet it keeps empty ParameterList and StatementList nodes, so the
    // block is at index 2 in both functions. The 0 after ExternalList is not a count: it is the
    // same for an empty program.
    EXPECT_EQ(shape(outcome.tree.get()),
              "Program(ExternalList:0("
              "FunctionDeclaration:tf1(Type:int ParameterList(Parameter:a(Type:int) "
              "Parameter:b(Type:double)) Block(StatementList(ReturnStatement(Identifier:a)))) "
              "FunctionDeclaration:tf2(Type:void ParameterList Block(StatementList))))");
}

// Types are not checked at this stage, so void v = x; is accepted. A call used as a value has the
// same CallStatement kind as one that stands alone.
TEST(TreeShape, Declarations) {
    // Plain declarators sit in a DeclaratorList. When a declaration opens with an array there is
    // no such list: the ArrayDeclarator takes its place and later declarators become its own
    // children. For int a[3], x = 1, y = 2; these are the size, x and y; an InitializationList, if
    // there is one, comes between the size and x. Code that walks these children must therefore
    // test their kind, not rely on the index.
    expectStatements({
        {"int x = 1, y = 2;",
         "Declaration(Type:int DeclaratorList(Declarator:x(Initializer(IntLiteral:1)) "
         "Declarator:y(Initializer(IntLiteral:2))))"},
        {"int a[3] = {1, 2, 3};", "Declaration(Type:int ArrayDeclarator:a(IntLiteral:3 "
                                  "InitializationList(IntLiteral:1 IntLiteral:2 IntLiteral:3)))"},
        {"int a[n];", "Declaration(Type:int ArrayDeclarator:a(Identifier:n))"},
        {"int a[3], x = 1, y = 2;",
         "Declaration(Type:int ArrayDeclarator:a(IntLiteral:3 Declarator:x(Initializer("
         "IntLiteral:1)) Declarator:y(Initializer(IntLiteral:2))))"},
        {"int a[2] = {x + 1, f()}, x = 1;",
         "Declaration(Type:int ArrayDeclarator:a(IntLiteral:2 InitializationList("
         "BinaryOp:+(Identifier:x IntLiteral:1) CallStatement(Identifier:f ArgumentList)) "
         "Declarator:x(Initializer(IntLiteral:1))))"},
        {"int x = (int) y;",
         "Declaration(Type:int DeclaratorList(Declarator:x(Initializer(CastExpression("
         "Type:int Identifier:y)))))"},
        {"double d = (double) 3, e = (double) 2.5; character c = (character) 'a';",
         "Declaration(Type:double DeclaratorList(Declarator:d(Initializer(CastExpression("
         "Type:double IntLiteral:3))) Declarator:e(Initializer(CastExpression(Type:double "
         "DecimalLiteral:2.5))))) Declaration(Type:character DeclaratorList(Declarator:c("
         "Initializer(CastExpression(Type:character CharacterLiteral:a)))))"},
        {"boolean b = true; string s = \"s\"; void v = x;",
         "Declaration(Type:boolean DeclaratorList(Declarator:b(Initializer(BooleanLiteral:"
         "true)))) Declaration(Type:string DeclaratorList(Declarator:s(Initializer("
         "StringLiteral:s)))) Declaration(Type:void DeclaratorList(Declarator:v(Initializer("
         "Identifier:x))))"},
    });
}

TEST(TreeShape, AssignmentsAndCalls) {
    // Inside a larger expression parentheses only group: (a + b) * c leaves no node for them. As a
    // whole statement they are kept as a ParenthesizedExpression, except around an assignment,
    // where they vanish. Doubled ones fold into one, so ((x)) gives the same shape as (x).
    expectStatements({
        {"x = (a + b) * c;",
         "Assignment(Identifier:x BinaryOp:*(BinaryOp:+(Identifier:a Identifier:b) "
         "Identifier:c))"},
        {"a[i] += 2; a[0] -= x;",
         "CompoundAssignment:+=(ArrayAccess(Identifier:a Identifier:i) IntLiteral:2) "
         "CompoundAssignment:-=(ArrayAccess(Identifier:a IntLiteral:0) Identifier:x)"},
        {"f(); g(1, x, h(2));",
         "CallStatement(Identifier:f ArgumentList) CallStatement(Identifier:g ArgumentList("
         "IntLiteral:1 Identifier:x CallStatement(Identifier:h ArgumentList(IntLiteral:2))))"},
        {"(x = 1); (x += 1);",
         "Assignment(Identifier:x IntLiteral:1) CompoundAssignment:+=(Identifier:x "
         "IntLiteral:1)"},
        {"(x + 1); (x); (f());",
         "ParenthesizedExpression(BinaryOp:+(Identifier:x IntLiteral:1)) "
         "ParenthesizedExpression(Identifier:x) "
         "ParenthesizedExpression(CallStatement(Identifier:f ArgumentList))"},
        {"((x));", "ParenthesizedExpression(Identifier:x)"},
    });
}

TEST(TreeShape, IncrementsAndDecrements) {
    // Parentheses around the whole operation are dropped, so (x++) equals x++; around the target
    // they stay as a ParenthesizedExpression, and code that wants the variable of (x)++ must look
    // through that node. The value is ++ for both forms, so only the kind tells prefix from
    // postfix.
    expectStatements({
        {"x++; ++x; x--; --x;", "PostIncrement:++(Identifier:x) PreIncrement:++(Identifier:x) "
                                "PostDecrement:--(Identifier:x) PreDecrement:--(Identifier:x)"},
        {"(x)++; ++(x); (a[1])--; --(a[i]);",
         "PostIncrement:++(ParenthesizedExpression(Identifier:x)) "
         "PreIncrement:++(ParenthesizedExpression(Identifier:x)) "
         "PostDecrement:--(ParenthesizedExpression(ArrayAccess(Identifier:a IntLiteral:1))) "
         "PreDecrement:--(ParenthesizedExpression(ArrayAccess(Identifier:a Identifier:i)))"},
        {"(x++); (++x); (x--); (--x);",
         "PostIncrement:++(Identifier:x) PreIncrement:++(Identifier:x) "
         "PostDecrement:--(Identifier:x) PreDecrement:--(Identifier:x)"},
        {"++a[i];", "PreIncrement:++(ArrayAccess(Identifier:a Identifier:i))"},
        {"((x))++;", "PostIncrement:++(ParenthesizedExpression(Identifier:x))"},
    });
}

// A bare variable is accepted in a for header, although x; as a statement is refused. print and
// exit keep an empty ArgumentList when there are no arguments, while a plain return has no child.
TEST(TreeShape, ControlFlow) {
    // An if holds its condition and block, then only the parts that are present: the ElseClause is
    // at index 2 without an elseif and at index 3 after an ElseIfList. A for keeps four children
    // in each case, so for (;;) still has empty ForInit, ForCondition and ForUpdate nodes.
    expectStatements({
        {"if (a) {} elseif (b) {} elseif (c) {} else {}",
         "IfStatement(Identifier:a Block(StatementList) ElseIfList(ElseIfClause(Identifier:b "
         "Block(StatementList)) ElseIfClause(Identifier:c Block(StatementList))) "
         "ElseClause(Block(StatementList)))"},
        {"if (a) {}", "IfStatement(Identifier:a Block(StatementList))"},
        {"if (a) {} else { x = 1; }",
         "IfStatement(Identifier:a Block(StatementList) ElseClause(Block(StatementList("
         "Assignment(Identifier:x IntLiteral:1)))))"},
        {"if (a) {} elseif (b) {}",
         "IfStatement(Identifier:a Block(StatementList) ElseIfList(ElseIfClause(Identifier:b "
         "Block(StatementList))))"},
        {"while (x < 3) { break; continue; }",
         "WhileStatement(BinaryOp:<(Identifier:x IntLiteral:3) Block(StatementList("
         "BreakStatement ContinueStatement)))"},
        {"for (;;) {}", "ForStatement(ForInit ForCondition ForUpdate Block(StatementList))"},
        {"for (int i = 0, j = 1; i < j; i++) {}",
         "ForStatement(ForInit(Declaration(Type:int DeclaratorList(Declarator:i(Initializer("
         "IntLiteral:0)) Declarator:j(Initializer(IntLiteral:1))))) ForCondition(BinaryOp:<("
         "Identifier:i Identifier:j)) ForUpdate(PostIncrement:++(Identifier:i)) "
         "Block(StatementList))"},
        {"for (i = 0; ; i += 2) {}",
         "ForStatement(ForInit(Assignment(Identifier:i IntLiteral:0)) ForCondition "
         "ForUpdate(CompoundAssignment:+=(Identifier:i IntLiteral:2)) Block(StatementList))"},
        {"for (--i; f(); (i)--) {}",
         "ForStatement(ForInit(PreDecrement:--(Identifier:i)) ForCondition(CallStatement("
         "Identifier:f ArgumentList)) ForUpdate(PostDecrement:--(ParenthesizedExpression("
         "Identifier:i))) Block(StatementList))"},
        {"for (x; x + 1; x) {}",
         "ForStatement(ForInit(Identifier:x) ForCondition(BinaryOp:+(Identifier:x "
         "IntLiteral:1)) ForUpdate(Identifier:x) Block(StatementList))"},
        {"{ { } }", "Block(StatementList(Block(StatementList)))"},
        {"return; return x + 1;",
         "ReturnStatement ReturnStatement(BinaryOp:+(Identifier:x IntLiteral:1))"},
        {"print(); print(\"a\", x); exit(); exit(1);",
         "PrintStatement(ArgumentList) PrintStatement(ArgumentList(StringLiteral:a "
         "Identifier:x)) ExitStatement(ArgumentList) ExitStatement(ArgumentList(IntLiteral:1))"},
    });
}

// The space between the signs in - - +a matters: written together they would be read as the
// decrement operator.
TEST(TreeShape, PrecedenceAndAssociativity) {
    // Equal operators group to the left: a - b - c is (a - b) - c, and 1 < 2 < 3 compares the
    // result of 1 < 2 with 3. && binds tighter than ||, and <= or >= tighter than ==. A unary
    // operator binds tighter than * or ==, so -a * b negates a alone.
    expectStatements({
        {"x = 1 < 2 < 3;",
         "Assignment(Identifier:x BinaryOp:<(BinaryOp:<(IntLiteral:1 IntLiteral:2) "
         "IntLiteral:3))"},
        {"x = a - b - c;",
         "Assignment(Identifier:x BinaryOp:-(BinaryOp:-(Identifier:a Identifier:b) "
         "Identifier:c))"},
        {"x = a || b && c;",
         "Assignment(Identifier:x BinaryOp:||(Identifier:a BinaryOp:&&(Identifier:b "
         "Identifier:c)))"},
        {"x = -a * b;",
         "Assignment(Identifier:x BinaryOp:*(UnaryOp:-(Identifier:a) Identifier:b))"},
        {"x = !a == b;",
         "Assignment(Identifier:x BinaryOp:==(UnaryOp:!(Identifier:a) Identifier:b))"},
        {"x = a + b * c - d / e;",
         "Assignment(Identifier:x BinaryOp:-(BinaryOp:+(Identifier:a BinaryOp:*(Identifier:b "
         "Identifier:c)) BinaryOp:/(Identifier:d Identifier:e)))"},
        {"x = a == b != c;",
         "Assignment(Identifier:x BinaryOp:!=(BinaryOp:==(Identifier:a Identifier:b) "
         "Identifier:c))"},
        {"x = a <= b == c >= d;",
         "Assignment(Identifier:x BinaryOp:==(BinaryOp:<=(Identifier:a Identifier:b) "
         "BinaryOp:>=(Identifier:c Identifier:d)))"},
        {"x = a > b && c || d;",
         "Assignment(Identifier:x BinaryOp:||(BinaryOp:&&(BinaryOp:>(Identifier:a "
         "Identifier:b) Identifier:c) Identifier:d))"},
        {"x = - - +a;", "Assignment(Identifier:x UnaryOp:-(UnaryOp:-(UnaryOp:+(Identifier:a))))"},
        {"x = -(a + b);",
         "Assignment(Identifier:x UnaryOp:-(BinaryOp:+(Identifier:a Identifier:b)))"},
        {"x = a * (b - c);",
         "Assignment(Identifier:x BinaryOp:*(Identifier:a BinaryOp:-(Identifier:b "
         "Identifier:c)))"},
    });
}

TEST(TreeShape, LiteralValues) {
    // Nodes hold converted values, not source text: 007 becomes 7 and 2.50 prints as 2.5.
    // 2147483647 is the largest 32-bit int. Escapes are decoded, so a backslash and a t in the
    // source become one tab, and the escaped string in the fourth case ends up as three
    // characters: q, a quote and a backslash.
    expectStatements({
        {"x = 007; y = 2147483647;",
         "Assignment(Identifier:x IntLiteral:7) Assignment(Identifier:y IntLiteral:2147483647)"},
        {"x = 2.50; y = 0.1;",
         "Assignment(Identifier:x DecimalLiteral:2.5) Assignment(Identifier:y DecimalLiteral:0.1)"},
        {"s = \"a\\tb\";", "Assignment(Identifier:s StringLiteral:a\tb)"},
        {"s = \"q\\\"\\\\\";", "Assignment(Identifier:s StringLiteral:q\"\\)"},
        {"c = '\\n'; d = 'z';",
         "Assignment(Identifier:c CharacterLiteral:\n) Assignment(Identifier:d "
         "CharacterLiteral:z)"},
        {"b = true; b = false;",
         "Assignment(Identifier:b BooleanLiteral:true) Assignment(Identifier:b "
         "BooleanLiteral:false)"},
    });
}

TEST(TreeShape, EmptyCharacterLiteralIsNul) {
    const frontendHarness::Parse outcome = parse("void tl1() { c = ''; }");
    ASSERT_EQ(outcome.result, 0) << outcome.diagnostics;
    // The path runs from Program through ExternalList, FunctionDeclaration, its third child the
    // Block, and StatementList to the first statement. The raw pointers refer to nodes of
    // outcome.tree, so outcome must outlive them.
    const Node* assignment = outcome.tree->getChildren()[0]
                                 ->getChildren()[0]
                                 ->getChildren()[2]
                                 ->getChildren()[0]
                                 ->getChildren()[0];
    const Node* literal = assignment->getChildren()[1];
    EXPECT_EQ(literal->getKind(), "CharacterLiteral");
    // The type is checked as well, because a zero character by itself would not show that the node
    // holds a character value.
    EXPECT_EQ(literal->getValueType(), Node::ValueType::Char);
    EXPECT_EQ(literal->getCharValue(), '\0');
}

// Nodes are listed parent first, then children in order, as kind@line. The sources break the line
// between many of the tokens, so that a number points to the token a node took its line from.
TEST(TreeShape, NodeLines) {
    struct LineCase {
        std::string source;
        std::string lines;
    };
    const std::vector<LineCase> cases = {
        {"\n\nvoid\nnl1\n(\n)\n{\n}",
         "Program@1 ExternalList@1 FunctionDeclaration@3 Type@3 ParameterList@5 Block@7 "
         "StatementList@7"},
        {"void nl2(\nint a,\ndouble\nb) {}",
         "Program@1 ExternalList@1 FunctionDeclaration@1 Type@1 ParameterList@2 Parameter@2 "
         "Type@2 Parameter@3 Type@3 Block@4 StatementList@4"},
        {"void nl3() {\nif (a) {\n}\nelseif (b) {}\n\nelse\n{}\n}",
         "Program@1 ExternalList@1 FunctionDeclaration@1 Type@1 ParameterList@1 Block@1 "
         "StatementList@1 IfStatement@2 Identifier@2 Block@2 StatementList@2 ElseIfList@3 "
         "ElseIfClause@4 Identifier@4 Block@4 StatementList@4 ElseClause@6 Block@7 "
         "StatementList@7"},
        {"void nl4() {\nfor\n(\n;\n;\n)\n{}\n}",
         "Program@1 ExternalList@1 FunctionDeclaration@1 Type@1 ParameterList@1 Block@1 "
         "StatementList@1 ForStatement@2 ForInit@3 ForCondition@4 ForUpdate@5 Block@7 "
         "StatementList@7"},
        {"void nl5() {\nfor (\nint i = 0;\ni < 1;\ni++) {}\n}",
         "Program@1 ExternalList@1 FunctionDeclaration@1 Type@1 ParameterList@1 Block@1 "
         "StatementList@1 ForStatement@2 ForInit@3 Declaration@3 Type@3 DeclaratorList@3 "
         "Declarator@3 Initializer@3 IntLiteral@3 ForCondition@4 BinaryOp@4 Identifier@4 "
         "IntLiteral@4 ForUpdate@5 PostIncrement@5 Identifier@5 Block@5 StatementList@5"},
        {"void nl6() {\nx\n=\n(a\n+\nb)\n*\nc;\n}",
         "Program@1 ExternalList@1 FunctionDeclaration@1 Type@1 ParameterList@1 Block@1 "
         "StatementList@1 Assignment@2 Identifier@2 BinaryOp@4 BinaryOp@4 Identifier@4 "
         "Identifier@6 Identifier@8"},
        {"void nl7() {\nint\nx\n=\n1,\ny =\n-\n2;\n}",
         "Program@1 ExternalList@1 FunctionDeclaration@1 Type@1 ParameterList@1 Block@1 "
         "StatementList@1 Declaration@2 Type@2 DeclaratorList@3 Declarator@3 Initializer@4 "
         "IntLiteral@5 Declarator@6 Initializer@6 UnaryOp@7 IntLiteral@8"},
        {"void nl8() {\nf\n(\n)\n;\nprint(\n1,\n2);\nexit\n(\n);\n}",
         "Program@1 ExternalList@1 FunctionDeclaration@1 Type@1 ParameterList@1 Block@1 "
         "StatementList@1 CallStatement@2 Identifier@2 ArgumentList@3 PrintStatement@6 "
         "ArgumentList@7 IntLiteral@7 IntLiteral@8 ExitStatement@9 ArgumentList@10"},
        {"void nl9() {\nint a\n[\n3\n]\n=\n{\n1\n};\n(\nx\n)\n++;\n++\n(\ny\n);\n(\n++\nz);\n}",
         "Program@1 ExternalList@1 FunctionDeclaration@1 Type@1 ParameterList@1 Block@1 "
         "StatementList@1 Declaration@2 Type@2 ArrayDeclarator@2 IntLiteral@4 "
         "InitializationList@8 IntLiteral@8 PostIncrement@10 ParenthesizedExpression@10 "
         "Identifier@11 PreIncrement@14 ParenthesizedExpression@15 Identifier@16 "
         "PreIncrement@18 Identifier@20"},
        {"void nl10() {\nint x =\n(\nint\n)\ny;\na\n[\ni\n]\n+= 1;\nreturn\n;\n}",
         "Program@1 ExternalList@1 FunctionDeclaration@1 Type@1 ParameterList@1 Block@1 "
         "StatementList@1 Declaration@2 Type@2 DeclaratorList@2 Declarator@2 Initializer@2 "
         "CastExpression@3 Type@4 Identifier@6 CompoundAssignment@7 ArrayAccess@7 "
         "Identifier@7 Identifier@9 IntLiteral@11 ReturnStatement@12"},
        {"void nl11() {\nwhile\n(x)\n{\nbreak\n;\n}\n}",
         "Program@1 ExternalList@1 FunctionDeclaration@1 Type@1 ParameterList@1 Block@1 "
         "StatementList@1 WhileStatement@2 Identifier@3 Block@4 StatementList@4 "
         "BreakStatement@5"},
    };
    for (const LineCase& c : cases) {
        const frontendHarness::Parse outcome = parse(c.source);
        ASSERT_EQ(outcome.result, 0) << "source: " << c.source << "\n" << outcome.diagnostics;
        EXPECT_EQ(frontendHarness::lines(outcome.tree.get()), c.lines) << "source: " << c.source;
    }
}

} // namespace
