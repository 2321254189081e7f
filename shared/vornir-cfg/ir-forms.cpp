// Hand-written matchers for the VornIR instruction forms. Each one accepts
// exactly the texts of the regular expression in the comment above it, except
// that a string or character literal is always one operand: no split point is
// ever taken inside one. They run in time linear in the text, so an
// instruction of any length is safe to read.
#include "shared/vornir-cfg/ir-forms.h"

#include "shared/operators/operators.h"

#include <algorithm>
#include <array>

namespace {

using std::size_t;
using std::string_view;

constexpr std::array<string_view, 4> INTEGER_PARAMETER_TYPES = {"int", "boolean", "character",
                                                                "string"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// ^([A-Za-z_]\w*)\s*=\s* of an assignment: where the destination ends,
// where the source begins, and the word that starts the source.
struct AssignmentHead {
    bool present = false;
    size_t nameEnd = 0;
    size_t afterEquals = 0;
    size_t wordStart = 0;
    size_t wordEnd = 0;
    // The conversion that word spells, if any.
    const Operators::Conversion* conversion = nullptr;
};

size_t skipSpaces(string_view text, size_t at) {
    while (at < text.size() && isSpace(text[at])) {
        ++at;
    }
    return at;
}

size_t skipWordChars(string_view text, size_t at) {
    while (at < text.size() && isWordChar(text[at])) {
        ++at;
    }
    return at;
}

// [A-Za-z_]\w* at `at`: its end, or `at` when none starts there.
size_t identifierEnd(string_view text, size_t at) {
    if (at >= text.size() || !isIdentifierStart(text[at])) {
        return at;
    }
    return skipWordChars(text, at + 1);
}

// [A-Za-z_]\w*$ from `at`.
bool isIdentifierToEnd(string_view text, size_t at) {
    return at < text.size() && identifierEnd(text, at) == text.size();
}

// [0-9]+$ from `at`.
bool isDigitsToEnd(string_view text, size_t at) {
    if (at >= text.size()) {
        return false;
    }
    for (size_t i = at; i < text.size(); ++i) {
        if (!isDigit(text[i])) {
            return false;
        }
    }
    return true;
}

bool startsWith(string_view text, size_t at, string_view word) {
    return at <= text.size() && text.substr(at).starts_with(word);
}

template <size_t N>
bool isOneOf(string_view word, const std::array<string_view, N>& words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

AssignmentHead readAssignmentHead(string_view text) {
    AssignmentHead head;
    head.nameEnd = identifierEnd(text, 0);
    const size_t equals = skipSpaces(text, head.nameEnd);
    head.present = head.nameEnd != 0 && equals < text.size() && text[equals] == '=';
    head.afterEquals = equals + 1;
    if (head.present) {
        head.wordStart = skipSpaces(text, head.afterEquals);
        head.wordEnd = skipWordChars(text, head.wordStart);
        head.conversion =
            Operators::findConversion(text.substr(head.wordStart, head.wordEnd - head.wordStart));
    }
    return head;
}

// call\s+([A-Za-z_]\w*),\s*([0-9]+)$ from `at`.
bool matchCallTail(string_view text, size_t at, IRFormMatch& match, size_t firstGroup) {
    if (!startsWith(text, at, "call")) {
        return false;
    }
    const size_t calleeStart = skipSpaces(text, at + 4);
    if (calleeStart == at + 4) {
        return false;
    }
    const size_t calleeEnd = identifierEnd(text, calleeStart);
    if (calleeEnd == calleeStart || calleeEnd >= text.size() || text[calleeEnd] != ',') {
        return false;
    }
    const size_t countStart = skipSpaces(text, calleeEnd + 1);
    if (!isDigitsToEnd(text, countStart)) {
        return false;
    }
    match.groups[firstGroup] = text.substr(calleeStart, calleeEnd - calleeStart);
    match.groups[firstGroup + 1] = text.substr(countStart);
    return true;
}

// "param" + \s+ + type word + \s+ + ([A-Za-z_]\w*)$; the type word is returned.
bool matchParameter(string_view text, string_view& type, string_view& name) {
    if (!startsWith(text, 0, "param")) {
        return false;
    }
    const size_t typeStart = skipSpaces(text, 5);
    if (typeStart == 5) {
        return false;
    }
    const size_t typeEnd = skipWordChars(text, typeStart);
    const size_t nameStart = skipSpaces(text, typeEnd);
    if (nameStart == typeEnd || !isIdentifierToEnd(text, nameStart)) {
        return false;
    }
    type = text.substr(typeStart, typeEnd - typeStart);
    name = text.substr(nameStart);
    return true;
}

// Whether any literal that starts in [from, to) runs past `to`.
bool literalCrosses(string_view text, size_t from, size_t to) {
    size_t at = from;
    while (at < to) {
        const size_t end = literalEnd(text, at);
        if (end > to) {
            return true;
        }
        at = end == at ? at + 1 : end;
    }
    return false;
}

// ^param\s+(int|boolean|character|string)\s+([A-Za-z_]\w*)$
bool matchIntegerParameter(string_view text, const AssignmentHead&, IRFormMatch& match) {
    string_view type, name;
    if (!matchParameter(text, type, name) || !isOneOf(type, INTEGER_PARAMETER_TYPES)) {
        return false;
    }
    match.groups[0] = type;
    match.groups[1] = name;
    return true;
}

// ^param\s+double\s+([A-Za-z_]\w*)$
bool matchDoubleParameter(string_view text, const AssignmentHead&, IRFormMatch& match) {
    string_view type, name;
    if (!matchParameter(text, type, name) || type != "double") {
        return false;
    }
    match.groups[0] = name;
    return true;
}

// The text begins with "arg ". No operand starts with "=", so "arg = ..."
// is a copy into a variable called arg.
bool matchArgument(string_view text, const AssignmentHead&, IRFormMatch& match) {
    if (!startsWith(text, 0, "arg ")) {
        return false;
    }
    const size_t operand = skipSpaces(text, 4);
    if (operand < text.size() && text[operand] == '=') {
        return false;
    }
    match.groups[0] = text.substr(4);
    return true;
}

// ^([A-Za-z_]\w*)\s*=\s*call\s+([A-Za-z_]\w*),\s*([0-9]+)$
bool matchCallWithResult(string_view text, const AssignmentHead& head, IRFormMatch& match) {
    if (!head.present || text.substr(head.wordStart, head.wordEnd - head.wordStart) != "call" ||
        !matchCallTail(text, head.wordStart, match, 1)) {
        return false;
    }
    match.groups[0] = text.substr(0, head.nameEnd);
    return true;
}

// ^call\s+([A-Za-z_]\w*),\s*([0-9]+)$
bool matchCall(string_view text, const AssignmentHead&, IRFormMatch& match) { return matchCallTail(text, 0, match, 0); }

// ^if\s+(.+)\s+goto\s+B([0-9]+)$ — the jump is the last "goto" of the text.
bool matchConditionalJump(string_view text, const AssignmentHead&, IRFormMatch& match) {
    if (!startsWith(text, 0, "if") || text.size() < 3 || !isSpace(text[2])) {
        return false;
    }
    size_t digitsStart = text.size();
    while (digitsStart > 0 && isDigit(text[digitsStart - 1])) {
        --digitsStart;
    }
    if (digitsStart == text.size() || digitsStart == 0 || text[digitsStart - 1] != 'B') {
        return false;
    }
    size_t spacesStart = digitsStart - 1;
    while (spacesStart > 0 && isSpace(text[spacesStart - 1])) {
        --spacesStart;
    }
    if (spacesStart == digitsStart - 1 || spacesStart < 5 ||
        text.substr(spacesStart - 4, 4) != "goto") {
        return false;
    }
    // White space before "goto", and a condition of at least one character
    // after "if" and its white space.
    const size_t conditionEnd = spacesStart - 5;
    if (!isSpace(text[conditionEnd]) || conditionEnd <= 3 ||
        literalCrosses(text, 3, conditionEnd)) {
        return false;
    }
    match.groups[0] = text.substr(3, conditionEnd - 3);
    match.groups[1] = text.substr(digitsStart);
    return true;
}

// ^goto\s+B([0-9]+)$
bool matchJump(string_view text, const AssignmentHead&, IRFormMatch& match) {
    if (!startsWith(text, 0, "goto")) {
        return false;
    }
    const size_t block = skipSpaces(text, 4);
    if (block == 4 || block >= text.size() || text[block] != 'B' ||
        !isDigitsToEnd(text, block + 1)) {
        return false;
    }
    match.groups[0] = text.substr(block + 1);
    return true;
}

// The text is exactly "return".
bool matchReturn(string_view text, const AssignmentHead&, IRFormMatch&) {
    return text == "return";
}

// The text begins with "return ".
bool matchReturnValue(string_view text, const AssignmentHead&, IRFormMatch& match) {
    if (!startsWith(text, 0, "return ")) {
        return false;
    }
    match.groups[0] = text.substr(7);
    return true;
}

// Whether what follows `from`, after its white space, is a single operand:
// no white space outside a literal.
bool isSingleOperand(string_view text, size_t from) {
    size_t at = skipSpaces(text, from);
    while (at < text.size()) {
        const size_t end = literalEnd(text, at);
        if (end != at) {
            at = end;
            continue;
        }
        if (isSpace(text[at])) {
            return false;
        }
        ++at;
    }
    return true;
}

// dest = word \s+ (.+)$ where the word spells a conversion that `picks`
// accepts; groups: dest, word, operand. The operand is one value, so
// "x = inttostring + y", an addition to a variable called inttostring, is not
// a conversion.
template <typename Picks>
bool matchPrefixOperation(string_view text, const AssignmentHead& head, IRFormMatch& match,
                          Picks picks) {
    if (!head.present) {
        return false;
    }
    const size_t wordEnd = head.wordEnd;
    const string_view word = text.substr(head.wordStart, wordEnd - head.wordStart);
    // The text is trimmed, so white space after the word means an operand.
    if (!head.conversion || wordEnd >= text.size() || !isSpace(text[wordEnd]) ||
        !picks(*head.conversion) || !isSingleOperand(text, wordEnd)) {
        return false;
    }
    match.groups[0] = text.substr(0, head.nameEnd);
    match.groups[1] = word;
    match.groups[2] = text.substr(wordEnd);
    return true;
}

// ^([A-Za-z_]\w*)\s*=\s*(inttostring|chartostring|booltostring|inttochar|chartoint)\s+(.+)$
// The conversions of this form are those the back end copies or hands to
// the runtime with the value in %rdi.
bool matchConversion(string_view text, const AssignmentHead& head, IRFormMatch& match) {
    return matchPrefixOperation(text, head, match, [](const Operators::Conversion& conversion) {
        return conversion.code == Operators::ConversionCode::Copy ||
               conversion.code == Operators::ConversionCode::RuntimeCall;
    });
}

// ^([A-Za-z_]\w*)\s*=\s*inttodouble\s+(.+)$
bool matchIntegerToDouble(string_view text, const AssignmentHead& head, IRFormMatch& match) {
    if (!matchPrefixOperation(text, head, match, [](const Operators::Conversion& conversion) {
            return conversion.spelling == "inttodouble";
        })) {
        return false;
    }
    match.groups[1] = match.groups[2];
    match.groups[2] = {};
    return true;
}

// ^([A-Za-z_]\w*)\s*=\s*doubletostring\s+(.+)$
bool matchDoubleToString(string_view text, const AssignmentHead& head, IRFormMatch& match) {
    if (!matchPrefixOperation(text, head, match,
                              [](const Operators::Conversion& conversion) {
                                  return conversion.spelling == "doubletostring";
                              })) {
        return false;
    }
    match.groups[1] = match.groups[2];
    match.groups[2] = {};
    return true;
}

// The row of the binary operator that starts at `at` and is followed by
// white space, or nullptr. Every spelling is one or two characters without
// white space, so the only candidate is the run of such characters at `at`,
// and most operands are ruled out by its length before any table look-up.
const Operators::Operator* binaryOperatorAt(string_view text, size_t at) {
    size_t end = at;
    while (end < text.size() && end - at < 3 && !isSpace(text[end])) {
        ++end;
    }
    if (end - at > 2 || end >= text.size()) {
        return nullptr;
    }
    return Operators::findBinary(text.substr(at, end - at));
}

// ^([A-Za-z_]\w*)\s*=\s*(.+)\s+(\|\||&&|==|!=|<=|>=|<|>|\+|-|\*|/)\s+(.+)$
// The greedy left operand makes the rightmost operator the split point.
bool matchBinaryOperation(string_view text, const AssignmentHead& head, IRFormMatch& match) {
    if (!head.present) {
        return false;
    }
    const string_view destination = text.substr(0, head.nameEnd);
    const size_t afterEquals = head.afterEquals;
    size_t split = 0;
    const Operators::Operator* splitOperator = nullptr;
    size_t at = afterEquals;
    while (at < text.size()) {
        if (text[at] == '"' || text[at] == '\'') {
            const size_t end = literalEnd(text, at);
            if (end != at) {
                at = end;
                continue;
            }
        }
        // The left operand needs one character before the white space.
        if (at >= afterEquals + 2 && isSpace(text[at - 1])) {
            if (const Operators::Operator* found = binaryOperatorAt(text, at)) {
                split = at;
                splitOperator = found;
            }
        }
        ++at;
    }
    if (!splitOperator) {
        return false;
    }
    match.groups[0] = destination;
    match.groups[1] = text.substr(afterEquals, split - 1 - afterEquals);
    const size_t operatorLength = splitOperator->spelling.size();
    match.groups[2] = text.substr(split, operatorLength);
    match.groups[3] = text.substr(split + operatorLength);
    match.binaryOperator = splitOperator;
    return true;
}

// ^([A-Za-z_]\w*)\s*=\s*(!|-|\+)\s*(.+)$
bool matchUnaryOperation(string_view text, const AssignmentHead& head, IRFormMatch& match) {
    if (!head.present) {
        return false;
    }
    const string_view destination = text.substr(0, head.nameEnd);
    const size_t afterEquals = head.afterEquals;
    const size_t op = skipSpaces(text, afterEquals);
    if (op + 1 >= text.size() || !Operators::findUnary(text.substr(op, 1))) {
        return false;
    }
    match.groups[0] = destination;
    match.groups[1] = text.substr(op, 1);
    match.groups[2] = text.substr(op + 1);
    return true;
}

// ^([A-Za-z_]\w*\s*\[.+\])\s*=\s*(.+)$ — the destination ends at the rightmost
// "]" that "=" and a source follow.
bool matchElementStore(string_view text, const AssignmentHead&, IRFormMatch& match) {
    const size_t nameEnd = identifierEnd(text, 0);
    if (nameEnd == 0) {
        return false;
    }
    const size_t open = skipSpaces(text, nameEnd);
    if (open >= text.size() || text[open] != '[') {
        return false;
    }
    size_t destinationEnd = 0;
    size_t sourceStart = 0;
    size_t at = open + 1;
    while (at < text.size()) {
        if (text[at] == '"' || text[at] == '\'') {
            const size_t end = literalEnd(text, at);
            if (end != at) {
                at = end;
                continue;
            }
        }
        if (text[at] == ']' && at >= open + 2) {
            const size_t equals = skipSpaces(text, at + 1);
            if (equals + 1 < text.size() && text[equals] == '=') {
                destinationEnd = at + 1;
                sourceStart = equals + 1;
            }
        }
        ++at;
    }
    if (destinationEnd == 0) {
        return false;
    }
    match.groups[0] = text.substr(0, destinationEnd);
    match.groups[1] = text.substr(sourceStart);
    return true;
}

// ^([A-Za-z_]\w*)\s*=\s*(.+)$
bool matchCopy(string_view text, const AssignmentHead& head, IRFormMatch& match) {
    if (!head.present || head.afterEquals >= text.size()) {
        return false;
    }
    match.groups[0] = text.substr(0, head.nameEnd);
    match.groups[1] = text.substr(head.afterEquals);
    return true;
}

// `keyword` is the first word of every text the form matches: each of
// those matchers begins with its keyword and then white space (or the end,
// for "return"), so no text whose first word is another can match it. The
// forms that begin with a destination have none.
struct FormMatcher {
    IRForm form;
    string_view keyword;
    bool (*matches)(string_view text, const AssignmentHead& head, IRFormMatch& match);
};

constexpr std::array<FormMatcher, 16> FORMS = {{
    {IRForm::IntegerParameter, "param", matchIntegerParameter},
    {IRForm::DoubleParameter, "param", matchDoubleParameter},
    {IRForm::Argument, "arg", matchArgument},
    {IRForm::CallWithResult, "", matchCallWithResult},
    {IRForm::Call, "call", matchCall},
    {IRForm::ConditionalJump, "if", matchConditionalJump},
    {IRForm::Jump, "goto", matchJump},
    {IRForm::Return, "return", matchReturn},
    {IRForm::ReturnValue, "return", matchReturnValue},
    {IRForm::Conversion, "", matchConversion},
    {IRForm::IntegerToDouble, "", matchIntegerToDouble},
    {IRForm::DoubleToString, "", matchDoubleToString},
    {IRForm::BinaryOperation, "", matchBinaryOperation},
    {IRForm::UnaryOperation, "", matchUnaryOperation},
    {IRForm::ElementStore, "", matchElementStore},
    {IRForm::Copy, "", matchCopy},
}};

} // namespace

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isIdentifierStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isWordChar(char c) { return isIdentifierStart(c) || (c >= '0' && c <= '9'); }

// The assignment head is read once and shown to every matcher. The forms
// are still tried in order, but only those that could match a text with
// this first word: skipping the others changes no result.
bool matchInstructionForm(string_view text, IRFormMatch& match) {
    const AssignmentHead head = readAssignmentHead(text);
    const string_view firstWord = text.substr(0, head.nameEnd);
    // A matcher writes its groups only once it has matched.
    match.groups = {};
    match.binaryOperator = nullptr;
    for (const FormMatcher& candidate : FORMS) {
        if (!candidate.keyword.empty() && candidate.keyword != firstWord) {
            continue;
        }
        if (candidate.matches(text, head, match)) {
            match.form = candidate.form;
            return true;
        }
    }
    return false;
}

size_t stringLiteralEnd(string_view text, size_t begin) {
    bool escaped = false;
    for (size_t at = begin + 1; at < text.size(); ++at) {
        const char c = text[at];
        if (escaped) {
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '"') {
            return at + 1;
        }
    }
    return string_view::npos;
}

size_t characterLiteralEnd(string_view text, size_t begin) {
    if (begin + 2 >= text.size() || text[begin] != '\'') {
        return begin;
    }
    if (text[begin + 1] == '\\') {
        return begin + 3 < text.size() && text[begin + 3] == '\'' ? begin + 4 : begin;
    }
    return text[begin + 1] != '\'' && text[begin + 2] == '\'' ? begin + 3 : begin;
}

size_t literalEnd(string_view text, size_t begin) {
    if (begin >= text.size()) {
        return begin;
    }
    if (text[begin] == '"') {
        const size_t end = stringLiteralEnd(text, begin);
        return end == string_view::npos ? text.size() : end;
    }
    if (text[begin] == '\'') {
        return characterLiteralEnd(text, begin);
    }
    return begin;
}
