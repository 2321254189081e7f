/*
 * Checks that matchInstructionForm gives an instruction's text the right form and splits it into
 * the right groups. The tests that match whole instructions go through read, which turns a match
 * into a plain Reading and checks the operator row on the way, so hand-written tables, random
 * texts and very long texts share one comparison. The tables fix the edge cases of blanks,
 * keywords and literals. For ordinary texts a list of regular expressions, tried in order, gives a
 * second and independent reading, and the two must agree on 20000 generated instructions. The ends
 * of literals are tested directly.
 */
#include "shared/vornir-cfg/ir-forms.h"
#include "shared/vornir-cfg/ir-structured.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

// A match reduced to what readers use: the form and its groups, trimmed.
struct Reading {
    IRForm form;
    std::vector<std::string> groups;

    // Lets EXPECT_EQ compare whole readings, also inside std::optional: the form and the groups in
    // order must both be equal.
    bool operator==(const Reading&) const = default;
};

// Gives nullopt when no form matches. The checks inside are EXPECT and not ASSERT because an
// ASSERT returns from the function without a value, which does not compile in one that returns a
// result.
std::optional<Reading> read(const std::string& text) {
    IRFormMatch match;
    if (!matchInstructionForm(text, match)) {
        return std::nullopt;
    }
    // A binary operation carries the row of the operator its group spells;
    // no other form has one.
    if (match.form == IRForm::BinaryOperation) {
        // The groups of a binary operation are target, left operand, operator and right operand,
        // so index 2 is the operator. The null test comes first, so a missing row fails the check
        // instead of being dereferenced.
        EXPECT_TRUE(match.binaryOperator && match.binaryOperator->spelling == match.groups[2])
            << text;
    } else {
        EXPECT_FALSE(match.binaryOperator) << text;
    }
    Reading reading{match.form, {}};
    // Emptiness is tested before trimming: an empty group is dropped, while one made of blanks is
    // kept as an empty string. So "if   goto B3" reads as {"", "3"}, its condition being the
    // middle one of three blanks. Each view is copied into a string, so a Reading owns its text.
    for (std::string_view group : match.groups) {
        if (!group.empty()) {
            reading.groups.push_back(std::string(trimText(group)));
        }
    }
    return reading;
}

// An expected value of nullopt means that the text must match no form at all.
struct FormCase {
    std::string text;
    std::optional<Reading> expected;
};

// Many of these texts fit more than one form, so the table fixes which form wins as well as how
// the text is split. "x = -5" is a unary operation although it also has the shape of a copy.
TEST(InstructionForms, RecognisesEachFormInOrder) {
    // A binary operator needs white space on both sides, which makes "x = a <b" a copy, and the
    // last such operator splits the text: "a - - b" gives "a -" and "b". The last goto ends a
    // condition in the same way. "x =  + y" has a blank to spare for an empty left operand and is
    // binary, but "x = + y" is unary. After arg and return a plain space is required, so a tab
    // there matches nothing.
    const std::vector<FormCase> cases = {
        {"param int n", Reading{IRForm::IntegerParameter, {"int", "n"}}},
        {"param string  s", Reading{IRForm::IntegerParameter, {"string", "s"}}},
        {"param double d", Reading{IRForm::DoubleParameter, {"d"}}},
        {"param void v", std::nullopt},
        {"param int5 x", std::nullopt},
        {"arg _t3", Reading{IRForm::Argument, {"_t3"}}},
        {"arg    x", Reading{IRForm::Argument, {"x"}}},
        {"_t4 = call square, 1", Reading{IRForm::CallWithResult, {"_t4", "square", "1"}}},
        {"x=call f,0", Reading{IRForm::CallWithResult, {"x", "f", "0"}}},
        {"call report, 2", Reading{IRForm::Call, {"report", "2"}}},
        {"call f , 2", std::nullopt},
        {"if _t2 goto B7", Reading{IRForm::ConditionalJump, {"_t2", "7"}}},
        {"if a goto B1 goto B2", Reading{IRForm::ConditionalJump, {"a goto B1", "2"}}},
        {"goto B4", Reading{IRForm::Jump, {"4"}}},
        {"goto B", std::nullopt},
        {"return", Reading{IRForm::Return, {}}},
        {"return _t5", Reading{IRForm::ReturnValue, {"_t5"}}},
        {"_t6 = inttostring count", Reading{IRForm::Conversion, {"_t6", "inttostring", "count"}}},
        {"_t6 = chartoint c", Reading{IRForm::Conversion, {"_t6", "chartoint", "c"}}},
        {"_t1 = inttodouble n", Reading{IRForm::IntegerToDouble, {"_t1", "n"}}},
        {"_t1 = doubletostring d", Reading{IRForm::DoubleToString, {"_t1", "d"}}},
        {"x = inttostringy", Reading{IRForm::Copy, {"x", "inttostringy"}}},
        {"_t1 = total + 5", Reading{IRForm::BinaryOperation, {"_t1", "total", "+", "5"}}},
        {"_t0 = -7 / 2", Reading{IRForm::BinaryOperation, {"_t0", "-7", "/", "2"}}},
        {"_t0 = a <= b", Reading{IRForm::BinaryOperation, {"_t0", "a", "<=", "b"}}},
        {"_t0 = a || b", Reading{IRForm::BinaryOperation, {"_t0", "a", "||", "b"}}},
        {"_t0 = a - - b", Reading{IRForm::BinaryOperation, {"_t0", "a -", "-", "b"}}},
        {"_t2 = - rate", Reading{IRForm::UnaryOperation, {"_t2", "-", "rate"}}},
        {"_t0 = !done", Reading{IRForm::UnaryOperation, {"_t0", "!", "done"}}},
        {"x = -5", Reading{IRForm::UnaryOperation, {"x", "-", "5"}}},
        {"scores[2] = 7", Reading{IRForm::ElementStore, {"scores[2]", "7"}}},
        {"a[i] = b + c", Reading{IRForm::ElementStore, {"a[i]", "b + c"}}},
        {"a[b[1]] = c[2]", Reading{IRForm::ElementStore, {"a[b[1]]", "c[2]"}}},
        {"total = _t1", Reading{IRForm::Copy, {"total", "_t1"}}},
        {"x = a[i]", Reading{IRForm::Copy, {"x", "a[i]"}}},
        {"x = -", Reading{IRForm::Copy, {"x", "-"}}},
        {"x = a <b", Reading{IRForm::Copy, {"x", "a <b"}}},
        // A keyword as the first word: only that keyword's forms are skipped
        // past, so an assignment to a variable of that name still matches.
        {"arg = x", Reading{IRForm::Copy, {"arg", "x"}}},
        {"param = 1", Reading{IRForm::Copy, {"param", "1"}}},
        {"call = call f, 1", Reading{IRForm::CallWithResult, {"call", "f", "1"}}},
        {"goto = a - b", Reading{IRForm::BinaryOperation, {"goto", "a", "-", "b"}}},
        {"if = a goto B1", Reading{IRForm::ConditionalJump, {"= a", "1"}}},
        {"if = a", Reading{IRForm::Copy, {"if", "a"}}},
        {"return = x", Reading{IRForm::ReturnValue, {"= x"}}},
        {"returns = x", Reading{IRForm::Copy, {"returns", "x"}}},
        {"param[i] = 2", Reading{IRForm::ElementStore, {"param[i]", "2"}}},
        // Odd blanks: any white space between words, any amount.
        {"if x\tgoto\tB3", Reading{IRForm::ConditionalJump, {"x", "3"}}},
        {"if   goto B3", Reading{IRForm::ConditionalJump, {"", "3"}}},
        {"if  goto B3", std::nullopt},
        {"if goto B3", std::nullopt},
        {"goto \t B4", Reading{IRForm::Jump, {"4"}}},
        {"x\t=\tcall f,\t2", Reading{IRForm::CallWithResult, {"x", "f", "2"}}},
        {"x =  + y", Reading{IRForm::BinaryOperation, {"x", "", "+", "y"}}},
        {"x = + y", Reading{IRForm::UnaryOperation, {"x", "+", "y"}}},
        {"x = inttodouble\t\ty", Reading{IRForm::IntegerToDouble, {"x", "y"}}},
        {"return\tx", std::nullopt},
        {"arg\tx", std::nullopt},
        {"param  int\tn", Reading{IRForm::IntegerParameter, {"int", "n"}}},
        {"nop", std::nullopt},
        {"", std::nullopt},
        {"x =", std::nullopt},
        {"a[] = 1", std::nullopt},
    };
    for (const FormCase& c : cases) {
        // Names the text in each failure below, including those raised inside read.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read(c.text), c.expected);
    }
}

// A literal is one operand however much it looks like instruction syntax.
TEST(InstructionForms, NeverSplitsInsideALiteral) {
    // Separators count only outside quotes. In the case with three strings, the + and = within or
    // before the last operator do not split: the outer == does, leaving "a" + "b = c" on the left.
    // A conversion of two operands falls through to a copy, and an unclosed string runs to the end
    // of the text, hiding the + in it.
    const std::vector<FormCase> cases = {
        {R"(_t0 = s + " - ")", Reading{IRForm::BinaryOperation, {"_t0", "s", "+", R"(" - ")"}}},
        {R"(_t0 = " + " + s)", Reading{IRForm::BinaryOperation, {"_t0", R"(" + ")", "+", "s"}}},
        {R"(_t0 = "a \" - b" + s)",
         Reading{IRForm::BinaryOperation, {"_t0", R"("a \" - b")", "+", "s"}}},
        {R"(x = "a = b")", Reading{IRForm::Copy, {"x", R"("a = b")"}}},
        {R"(x = "a - b")", Reading{IRForm::Copy, {"x", R"("a - b")"}}},
        {R"(x = "call f, 1")", Reading{IRForm::Copy, {"x", R"("call f, 1")"}}},
        {R"(arg "goto B1 , call f")", Reading{IRForm::Argument, {R"("goto B1 , call f")"}}},
        {R"(if "x goto B1" goto B2)", Reading{IRForm::ConditionalJump, {R"("x goto B1")", "2"}}},
        {R"(a[0] = "] = ")", Reading{IRForm::ElementStore, {"a[0]", R"("] = ")"}}},
        {R"(_t0 = c == '"')", Reading{IRForm::BinaryOperation, {"_t0", "c", "==", R"('"')"}}},
        {R"(_t1 = '"' + " - ")",
         Reading{IRForm::BinaryOperation, {"_t1", R"('"')", "+", R"(" - ")"}}},
        {R"(_t0 = c == ' ')", Reading{IRForm::BinaryOperation, {"_t0", "c", "==", "' '"}}},
        {R"(_t0 = c == '\'')", Reading{IRForm::BinaryOperation, {"_t0", "c", "==", R"('\'')"}}},
        {R"(x = "a" + "b = c" == "goto B1")",
         Reading{IRForm::BinaryOperation, {"x", R"("a" + "b = c")", "==", R"("goto B1")"}}},
        {R"(x = inttostring "a b")", Reading{IRForm::Conversion, {"x", "inttostring", R"("a b")"}}},
        {R"(x = inttostring "a" b)", Reading{IRForm::Copy, {"x", R"(inttostring "a" b)"}}},
        {R"(if x == "a goto B1" goto B2)",
         Reading{IRForm::ConditionalJump, {R"(x == "a goto B1")", "2"}}},
        {R"(if "goto B1")", std::nullopt},
        {R"(if x goto "B1")", std::nullopt},
        {R"(return "x = y")", Reading{IRForm::ReturnValue, {R"("x = y")"}}},
        {R"(param int "x")", std::nullopt},
        {R"(x = ' ' - '=')", Reading{IRForm::BinaryOperation, {"x", "' '", "-", "'='"}}},
        {R"(x = "open + y)", Reading{IRForm::Copy, {"x", R"("open + y)"}}},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read(c.text), c.expected);
    }
}

// An end is the index just past the closing quote. Where no literal starts, literalEnd gives back
// the start index, so a caller can tell the two cases apart by comparing them.
TEST(InstructionForms, LiteralEnds) {
    // The string opens at 2, the quote at 5 is escaped, and the one at 7 closes it, hence 8.
    EXPECT_EQ(literalEnd(R"(x "a\"b" y)", 2), 8u);
    // The backslash at 3 is itself escaped, so the quote at 4 does close the string.
    EXPECT_EQ(literalEnd(R"("a\\" y)", 0), 5u);
    // For an unclosed string literalEnd answers the length of the text, here 5, while
    // stringLiteralEnd reports npos.
    EXPECT_EQ(literalEnd(R"("open)", 0), 5u);
    EXPECT_EQ(stringLiteralEnd(R"("open)", 0), std::string_view::npos);
    EXPECT_EQ(literalEnd("'a' b", 0), 3u);
    EXPECT_EQ(literalEnd(R"('\n')", 0), 4u);
    EXPECT_EQ(literalEnd(R"('\'')", 0), 4u);
    // A character literal holds exactly one character or one escape, so neither '' nor 'ab' is
    // one.
    EXPECT_EQ(literalEnd("'' x", 0), 0u);
    EXPECT_EQ(literalEnd("'ab'", 0), 0u);
    EXPECT_EQ(literalEnd("x", 0), 0u);
}

// The forms as regular expressions, the reference for ordinary texts. Two
// readings are narrower than the plain patterns: "arg = ..." is a copy into
// a variable called arg, and a conversion takes exactly one operand, so
// "x = inttostring + y" adds to a variable called inttostring.
struct ReferenceForm {
    IRForm form;
    std::regex pattern;
};

// The order is part of the reference, since the first pattern that matches decides. Copy comes
// last because it also fits calls, conversions and operations with a plain target. The greedy (.+)
// before the operator makes the last operator split: "x = a + b * c" gives "a + b", "*" and "c".
const std::vector<ReferenceForm>& referenceForms() {
    // Static, so the expressions are compiled once and not for each of the 20000 texts.
    static const std::vector<ReferenceForm> forms = {
        {IRForm::IntegerParameter,
         std::regex(R"(^param\s+(int|boolean|character|string)\s+([A-Za-z_]\w*)$)")},
        {IRForm::DoubleParameter, std::regex(R"(^param\s+double\s+([A-Za-z_]\w*)$)")},
        {IRForm::Argument, std::regex(R"(^arg (?!\s*=)(.*)$)")},
        {IRForm::CallWithResult,
         std::regex(R"(^([A-Za-z_]\w*)\s*=\s*call\s+([A-Za-z_]\w*),\s*([0-9]+)$)")},
        {IRForm::Call, std::regex(R"(^call\s+([A-Za-z_]\w*),\s*([0-9]+)$)")},
        {IRForm::ConditionalJump, std::regex(R"(^if\s+(.+)\s+goto\s+B([0-9]+)$)")},
        {IRForm::Jump, std::regex(R"(^goto\s+B([0-9]+)$)")},
        {IRForm::Return, std::regex(R"(^return$)")},
        {IRForm::ReturnValue, std::regex(R"(^return (.*)$)")},
        {IRForm::Conversion,
         std::regex(R"(^([A-Za-z_]\w*)\s*=\s*(inttostring|chartostring|booltostring|inttochar|chartoint)\s+(\S+)$)")},
        {IRForm::IntegerToDouble, std::regex(R"(^([A-Za-z_]\w*)\s*=\s*inttodouble\s+(\S+)$)")},
        {IRForm::DoubleToString, std::regex(R"(^([A-Za-z_]\w*)\s*=\s*doubletostring\s+(\S+)$)")},
        {IRForm::BinaryOperation,
         std::regex(R"(^([A-Za-z_]\w*)\s*=\s*(.+)\s+(\|\||&&|==|!=|<=|>=|<|>|\+|-|\*|/)\s+(.+)$)")},
        {IRForm::UnaryOperation, std::regex(R"(^([A-Za-z_]\w*)\s*=\s*(!|-|\+)\s*(.+)$)")},
        {IRForm::ElementStore, std::regex(R"(^([A-Za-z_]\w*\s*\[.+\])\s*=\s*(.+)$)")},
        {IRForm::Copy, std::regex(R"(^([A-Za-z_]\w*)\s*=\s*(.+)$)")},
    };
    return forms;
}

// The counterpart of read that never calls the matcher under test, so an agreement between them
// means something.
std::optional<Reading> readByRegex(const std::string& text) {
    for (const ReferenceForm& reference : referenceForms()) {
        std::smatch match;
        if (!std::regex_match(text, match, reference.pattern)) {
            continue;
        }
        Reading reading{reference.form, {}};
        // Group 0 of a std::smatch is the whole match, so the captures start at 1.
        for (std::size_t i = 1; i < match.size(); ++i) {
            // The copy is made while the temporary from str() still lives, that is, before the end
            // of this expression.
            const std::string group = std::string(trimText(match[i].str()));
            if (!group.empty()) {
                reading.groups.push_back(group);
            }
        }
        return reading;
    }
    return std::nullopt;
}

// Random texts built from the pieces instructions are made of, trimmed as
// the dispatch trims them: names that begin with a keyword, and literals
// that spell the key words without a blank (with one, a literal is one
// operand where the expressions would split it).
std::string randomInstruction(std::mt19937& random) {
    // Blanks are listed several times to make them likelier, as most forms need them between
    // words.
    static const std::vector<std::string> pieces = {
        "x",   "_t0",  "a",    "B3",    "7",          "-7",        "[",          "]",
        " ",   " ",    "  ",   "=",     "+",          "-",         "*",          "/",
        "<",   "<=",   ">",    ">=",    "==",         "!=",        "&&",         "||",
        "!",   ",",    "call", "goto",  "if",         "return",    "arg",        "param",
        "int", "double", "string", "inttostring", "inttodouble", "doubletostring", "chartoint",
        "B",   "1",    "\t",  "returnx", "iffy", "gotox", "callee", "args", "params",
        "\"=\"", "'='", "\"goto\"", "'+'", "\"a=b\""};
    // One to nine pieces.
    const std::size_t length = 1 + random() % 9;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += pieces[random() % pieces.size()];
    }
    // A text of nothing but blanks becomes empty here, and both readers must refuse it.
    return std::string(trimText(text));
}

// Common shapes, so that every form is matched often, not only by chance.
std::string shapedInstruction(std::mt19937& random) {
    // OP marks a place for a random operator. Where it touches a word or another OP, the result
    // may be a longer name, a different operator or no operator.
    static const std::vector<std::string> shapes = {
        "x = a OP b", "x = a OP b OP c", "x=a OPb", "a[i] = b OP c", "if a OP b goto B12",
        "x = OP a",   "x = call f, 2",   "x = inttostring a OP b", "a [ i ] = b", "x = a[b OP c]",
        "param int xOP", "param double OPd", "paramOP string s", "call gOP, 1", "goto BOP3",
        "x = inttodouble OPa", "x = doubletostringOP a", "returnOP a", "arg OPa",
        "call = OP a", "if = a OP b goto B2", "goto OP= a", "param = a OP b",
        "x = a OPOP b", "x = a OP", "x = a\tOP\tb", "x = a OP  b OP"};
    // "<<", "=" and the empty string are not binary operators and are there to spoil a shape on
    // purpose.
    static const std::vector<std::string> operators = {
        "+", "-", "*", "/", "<", "<=", ">", ">=", "==", "!=", "&&", "||", "!", "<<", "=", ""};
    std::string text = shapes[random() % shapes.size()];
    // Each OP gets a draw of its own: "x = a OPOP b" with "<" and then "=" becomes "x = a <= b".
    // The search starts again from the front, and it ends because no replacement contains an O or
    // a P.
    for (std::size_t at = text.find("OP"); at != std::string::npos; at = text.find("OP")) {
        text.replace(at, 2, operators[random() % operators.size()]);
    }
    return std::string(trimText(text));
}

TEST(InstructionForms, AgreeWithTheRegularExpressionsOnOrdinaryTexts) {
    // The seed is fixed and the standard defines the sequence of mt19937, so a failing text comes
    // back on every run. Adding a piece, a shape or an operator changes the texts that are drawn.
    std::mt19937 random(20240611);
    for (int i = 0; i < 20000; ++i) {
        const std::string text = i % 2 ? randomInstruction(random) : shapedInstruction(random);
        // Stops at the first disagreement. The brackets make blanks at the ends and an empty text
        // visible in the message.
        ASSERT_EQ(read(text), readByRegex(text)) << "text: [" << text << "]";
    }
}

// No time limit is asserted: a matcher that rescans the text for each operator or character would
// show as a very slow test.
TEST(InstructionForms, LongTextsAreReadInOnePass) {
    const std::string literal = "\"" + std::string(1 << 20, 'x') + "\"";
    // The parentheses around the Reading keep the preprocessor from taking the commas in its
    // braces as separators of macro arguments.
    EXPECT_EQ(read("_t0 = " + literal), (Reading{IRForm::Copy, {"_t0", literal}}));
    std::string sum = "_t0 = a";
    for (int i = 0; i < 100000; ++i) {
        sum += " + a";
    }
    // The sum has 100000 operators and is split at the last, leaving one a on the right and the
    // others on the left.
    const std::optional<Reading> reading = read(sum);
    // Must stop the test on failure, because the lines below dereference the optional.
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->form, IRForm::BinaryOperation);
    EXPECT_EQ(reading->groups[2], "+");
}

} // namespace
