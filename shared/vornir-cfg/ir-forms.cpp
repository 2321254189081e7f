// The VornIR instruction forms, told apart from one split of the text into
// words. Each form accepts exactly the texts of the regular expression in the
// comment above its matcher, except that a string or character literal is
// always one operand: no split point is ever taken inside one. Reading is
// linear in the text, so an instruction of any length is safe to read.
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

// The words of a text from some point on: the runs of characters between
// white space, where a string or character literal, blanks and all, belongs
// to the word it is in. A form is told by their count and the key words.
struct Words {
    size_t count = 0;
    string_view first;
    string_view beforeLast;
    string_view last;
    // Whether the last word ends the text: a text that is not trimmed of
    // every kind of white space may end in some.
    bool lastEndsText = false;
    // The rightmost word that spells a binary operator, where the operator
    // of "(.+)\s+op\s+(.+)" may stand: with white space after it, and a
    // character and white space before it.
    string_view binaryOperator;
    const Operators::Operator* binaryRow = nullptr;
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

// Where the word that starts at `at` ends: at white space outside a literal.
// Words are short, so a plain walk beats a search set up for long runs.
size_t wordEnd(string_view text, size_t at) {
    const auto endsRun = [](char c) { return isSpace(c) || c == '"' || c == '\''; };
    while (true) {
        while (at < text.size() && !endsRun(text[at])) {
            ++at;
        }
        if (at == text.size() || isSpace(text[at])) {
            return at;
        }
        const size_t end = literalEnd(text, at);
        at = end == at ? at + 1 : end;
    }
}

size_t offsetOf(string_view text, string_view word) {
    return static_cast<size_t>(word.data() - text.data());
}

// Every operator is one or two characters, so longer words are ruled out
// before any table look-up.
void considerOperator(string_view word, size_t from, size_t start, Words& words) {
    if (word.size() <= 2 && start >= from + 2) {
        if (const Operators::Operator* row = Operators::findBinary(word)) {
            words.binaryOperator = word;
            words.binaryRow = row;
        }
    }
}

Words readWords(string_view text, size_t from) {
    Words words;
    for (size_t at = skipSpaces(text, from); at < text.size(); at = skipSpaces(text, at)) {
        const size_t start = at;
        at = wordEnd(text, at);
        words.beforeLast = words.last;
        words.last = text.substr(start, at - start);
        if (words.count == 0) {
            words.first = words.last;
        }
        ++words.count;
        words.lastEndsText = at == text.size();
        if (!words.lastEndsText) {
            considerOperator(words.last, from, start, words);
        }
    }
    return words;
}

// [A-Za-z_]\w* at `at`: its end, or `at` when none starts there.
size_t identifierEnd(string_view text, size_t at) {
    if (at >= text.size() || !isIdentifierStart(text[at])) {
        return at;
    }
    return skipWordChars(text, at + 1);
}

bool isIdentifier(string_view word) {
    return !word.empty() && identifierEnd(word, 0) == word.size();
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

// B[0-9]+, a jump's target.
bool isBlockName(string_view word) { return word.starts_with('B') && isDigitsToEnd(word, 1); }

template <size_t N>
bool isOneOf(string_view word, const std::array<string_view, N>& words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// call\s+([A-Za-z_]\w*),\s*([0-9]+)$ from `at`.
bool matchCallTail(string_view text, size_t at, IRFormMatch& match, size_t firstGroup) {
    if (!text.substr(at).starts_with("call")) {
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

// The forms that begin with a keyword and white space (or are "return"):
// each is told by the words after the keyword.

// ^param\s+(int|boolean|character|string)\s+([A-Za-z_]\w*)$
// ^param\s+double\s+([A-Za-z_]\w*)$
bool matchParameter(const Words& words, IRFormMatch& match) {
    if (words.count != 2 || !words.lastEndsText || !isIdentifier(words.last)) {
        return false;
    }
    const string_view type = words.beforeLast;
    if (isOneOf(type, INTEGER_PARAMETER_TYPES)) {
        match.form = IRForm::IntegerParameter;
        match.groups[0] = type;
        match.groups[1] = words.last;
        return true;
    }
    if (type == "double") {
        match.form = IRForm::DoubleParameter;
        match.groups[0] = words.last;
        return true;
    }
    return false;
}

// The text begins with "arg ". No operand starts with "=", so "arg = ..."
// is a copy into a variable called arg.
bool matchArgument(string_view text, IRFormMatch& match) {
    const size_t operand = skipSpaces(text, 4);
    if (text[3] != ' ' || (operand < text.size() && text[operand] == '=')) {
        return false;
    }
    match.form = IRForm::Argument;
    match.groups[0] = text.substr(4);
    return true;
}

// ^if\s+(.+)\s+goto\s+B([0-9]+)$ — the jump is the last two words, and the
// condition everything between "if " and the white space before them.
bool matchConditionalJump(string_view text, const Words& words, IRFormMatch& match) {
    if (words.count < 2 || words.beforeLast != "goto" || !words.lastEndsText ||
        !isBlockName(words.last)) {
        return false;
    }
    // A condition of at least one character after "if" and its white space.
    const size_t gotoStart = offsetOf(text, words.beforeLast);
    if (gotoStart <= 4) {
        return false;
    }
    match.form = IRForm::ConditionalJump;
    match.groups[0] = text.substr(3, gotoStart - 4);
    match.groups[1] = words.last.substr(1);
    return true;
}

// ^goto\s+B([0-9]+)$
bool matchJump(const Words& words, IRFormMatch& match) {
    if (words.count != 1 || !words.lastEndsText || !isBlockName(words.last)) {
        return false;
    }
    match.form = IRForm::Jump;
    match.groups[0] = words.last.substr(1);
    return true;
}

// The text is "return", or begins with "return ".
bool matchReturn(string_view text, IRFormMatch& match) {
    if (text.size() == 6) {
        match.form = IRForm::Return;
        return true;
    }
    if (text[6] != ' ') {
        return false;
    }
    match.form = IRForm::ReturnValue;
    match.groups[0] = text.substr(7);
    return true;
}

// The first word as a keyword: `keyword` is the identifier the text begins
// with, and each form wants white space after it (or the end, for "return").
bool matchKeywordForm(string_view text, string_view keyword, IRFormMatch& match) {
    if (keyword == "return") {
        return matchReturn(text, match);
    }
    if (keyword.size() == text.size() || !isSpace(text[keyword.size()])) {
        return false;
    }
    // The keyword is the first word: white space ends it.
    const size_t rest = keyword.size();
    if (keyword == "param") {
        return matchParameter(readWords(text, rest), match);
    }
    if (keyword == "arg") {
        return matchArgument(text, match);
    }
    if (keyword == "call" && matchCallTail(text, 0, match, 0)) {
        match.form = IRForm::Call;
        return true;
    }
    if (keyword == "if") {
        return matchConditionalJump(text, readWords(text, rest), match);
    }
    if (keyword == "goto") {
        return matchJump(readWords(text, rest), match);
    }
    return false;
}

// The forms of dest = source, told by the words of the source, which
// begins at `from`.

// ^([A-Za-z_]\w*)\s*=\s*call\s+([A-Za-z_]\w*),\s*([0-9]+)$
bool matchCallWithResult(string_view text, const Words& source, IRFormMatch& match) {
    if (source.first != "call" || !matchCallTail(text, offsetOf(text, source.first), match, 1)) {
        return false;
    }
    match.form = IRForm::CallWithResult;
    return true;
}

// dest = word operand, the word a conversion's: Conversion for those the
// back end copies or hands to the runtime with the value in %rdi, else
// IntegerToDouble or DoubleToString. The operand is one word that ends the
// text, so "x = inttostring + y", an addition to a variable called
// inttostring, is no conversion.
bool matchConversion(string_view text, const Words& source, IRFormMatch& match) {
    const size_t wordEnd = source.count == 0 ? 0 : offsetOf(text, source.first) + source.first.size();
    const bool oneOperand = (source.count == 2 && source.lastEndsText) ||
                            (source.count == 1 && wordEnd < text.size());
    const Operators::Conversion* conversion =
        oneOperand ? Operators::findConversion(source.first) : nullptr;
    if (!conversion) {
        return false;
    }
    const string_view operand = text.substr(wordEnd);
    if (conversion->code == Operators::ConversionCode::Copy ||
        conversion->code == Operators::ConversionCode::RuntimeCall) {
        match.form = IRForm::Conversion;
        match.groups[1] = source.first;
        match.groups[2] = operand;
        return true;
    }
    if (conversion->spelling == "inttodouble" || conversion->spelling == "doubletostring") {
        match.form = conversion->spelling == "inttodouble" ? IRForm::IntegerToDouble
                                                           : IRForm::DoubleToString;
        match.groups[1] = operand;
        return true;
    }
    return false;
}

// ^([A-Za-z_]\w*)\s*=\s*(.+)\s+(\|\||&&|==|!=|<=|>=|<|>|\+|-|\*|/)\s+(.+)$
// The greedy left operand makes the rightmost operator the split point.
bool matchBinaryOperation(string_view text, size_t from, const Words& source,
                          IRFormMatch& match) {
    if (!source.binaryRow) {
        return false;
    }
    const size_t split = offsetOf(text, source.binaryOperator);
    match.form = IRForm::BinaryOperation;
    match.groups[1] = text.substr(from, split - 1 - from);
    match.groups[2] = source.binaryOperator;
    match.groups[3] = text.substr(split + source.binaryOperator.size());
    match.binaryOperator = source.binaryRow;
    return true;
}

// ^([A-Za-z_]\w*)\s*=\s*(!|-|\+)\s*(.+)$
bool matchUnaryOperation(string_view text, const Words& source, IRFormMatch& match) {
    if (source.count == 0 || !Operators::findUnary(source.first.substr(0, 1))) {
        return false;
    }
    const size_t op = offsetOf(text, source.first);
    if (op + 1 >= text.size()) {
        return false;
    }
    match.form = IRForm::UnaryOperation;
    match.groups[1] = text.substr(op, 1);
    match.groups[2] = text.substr(op + 1);
    return true;
}

// ^([A-Za-z_]\w*)\s*=\s*(.+)$
bool matchCopy(string_view text, size_t from, IRFormMatch& match) {
    if (from >= text.size()) {
        return false;
    }
    match.form = IRForm::Copy;
    match.groups[1] = text.substr(from);
    return true;
}

bool matchValueAssignment(string_view text, size_t from, const Words& source,
                          IRFormMatch& match) {
    return matchConversion(text, source, match) ||
           matchBinaryOperation(text, from, source, match) ||
           matchUnaryOperation(text, source, match) || matchCopy(text, from, match);
}

// ^([A-Za-z_]\w*\s*\[.+\])\s*=\s*(.+)$ — the destination ends at the rightmost
// "]" that "=" and a source follow. The identifier the text begins with
// ends at `nameEnd`.
bool matchElementStore(string_view text, size_t nameEnd, IRFormMatch& match) {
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
    match.form = IRForm::ElementStore;
    match.groups[0] = text.substr(0, destinationEnd);
    match.groups[1] = text.substr(sourceStart);
    return true;
}

} // namespace

// The forms are decided in the order IRForm lists them, but each text is
// split into its words once and only the forms it can be are looked at:
// an assignment ("name =") can be no parameter, argument, call without a
// result, unconditional jump or element store, and a keyword's forms need
// white space after the keyword.
bool matchInstructionForm(string_view text, IRFormMatch& match) {
    const size_t nameEnd = identifierEnd(text, 0);
    const size_t equals = skipSpaces(text, nameEnd);
    const bool assignment = nameEnd != 0 && equals < text.size() && text[equals] == '=';
    if (!assignment) {
        return matchKeywordForm(text, text.substr(0, nameEnd), match) ||
               matchElementStore(text, nameEnd, match);
    }
    const string_view name = text.substr(0, nameEnd);
    const size_t from = equals + 1;
    const Words source = readWords(text, from);
    if (matchCallWithResult(text, source, match)) {
        match.groups[0] = name;
        return true;
    }
    // "if = a goto B1" and "return = x" are still a jump and a return. No
    // other keyword's form can follow with "=": a parameter's type, an
    // argument, a callee and a block name never begin with it.
    if (name == "if" || name == "return") {
        IRFormMatch keywordMatch;
        if (matchKeywordForm(text, name, keywordMatch)) {
            match = keywordMatch;
            return true;
        }
    }
    match.groups[0] = name;
    return matchValueAssignment(text, from, source, match);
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
