// Hand-written matchers for the VornIR instruction forms. Each one accepts
// exactly the texts of the regular expression in the comment above it, except
// that a string or character literal is always one operand: no split point is
// ever taken inside one. They run in time linear in the text, so an
// instruction of any length is safe to read.
#include "shared/vornir-cfg/ir-forms.h"

#include <cstdint>
#include <utility>

namespace {

using std::size_t;
using std::string_view;

constexpr std::array<string_view, 5> CONVERSIONS = {"inttostring", "chartostring", "booltostring",
                                                    "inttochar", "chartoint"};
constexpr std::array<string_view, 4> INTEGER_PARAMETER_TYPES = {"int", "boolean", "character",
                                                                "string"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Character classes by table: these run for every character read.
struct CharacterClasses {
    std::array<bool, 256> identifierStart{};
    std::array<bool, 256> word{};
    std::array<bool, 256> operatorOrQuote{};
    std::array<bool, 256> space{};

    constexpr CharacterClasses() {
        for (int c = 0; c < 256; ++c) {
            identifierStart[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
            word[c] = identifierStart[c] || (c >= '0' && c <= '9');
            // \s for the ASCII range: the space, and tab through carriage return.
            space[c] = c == ' ' || (c >= '\t' && c <= '\r');
        }
        for (char c : std::string_view("|&=!<>+-*/\"'")) {
            operatorOrQuote[static_cast<unsigned char>(c)] = true;
        }
    }
};

constexpr CharacterClasses CHARACTER_CLASSES;

bool isSpace(char c) { return CHARACTER_CLASSES.space[static_cast<unsigned char>(c)]; }

bool isIdentifierStart(char c) {
    return CHARACTER_CLASSES.identifierStart[static_cast<unsigned char>(c)];
}

// \w
bool isWordChar(char c) { return CHARACTER_CLASSES.word[static_cast<unsigned char>(c)]; }

// A character that can start a binary operator or a literal.
bool isOperatorOrQuote(char c) {
    return CHARACTER_CLASSES.operatorOrQuote[static_cast<unsigned char>(c)];
}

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

// A character loop: the words are short and usually differ at once.
bool startsWith(string_view text, size_t at, string_view word) {
    if (at > text.size() || text.size() - at < word.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        if (text[at + i] != word[i]) {
            return false;
        }
    }
    return true;
}

template <size_t N>
bool isOneOf(string_view word, const std::array<string_view, N>& words) {
    for (string_view candidate : words) {
        if (word == candidate) {
            return true;
        }
    }
    return false;
}

// ^([A-Za-z_]\w*)\s*=\s* — where the destination ends, where the source
// begins, and the word that starts the source.
IRFormMatch::AssignmentHead readAssignmentHead(string_view text) {
    IRFormMatch::AssignmentHead head;
    head.known = true;
    head.nameEnd = identifierEnd(text, 0);
    // Nearly always one space stands before the "=".
    const size_t equals = head.nameEnd + 1 < text.size() && text[head.nameEnd] == ' ' &&
                                  text[head.nameEnd + 1] == '='
                              ? head.nameEnd + 1
                              : skipSpaces(text, head.nameEnd);
    head.present = head.nameEnd != 0 && equals < text.size() && text[equals] == '=';
    head.afterEquals = equals + 1;
    if (head.present) {
        head.wordStart = skipSpaces(text, head.afterEquals);
        head.wordEnd = skipWordChars(text, head.wordStart);
    }
    return head;
}

// The destination and the index just past "=" of an assignment.
inline bool matchAssignmentHead(string_view text, IRFormMatch& match, string_view& destination,
                                size_t& afterEquals) {
    if (!match.head.known) {
        match.head = readAssignmentHead(text);
    }
    if (!match.head.present) {
        return false;
    }
    destination = text.substr(0, match.head.nameEnd);
    afterEquals = match.head.afterEquals;
    return true;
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
bool matchIntegerParameter(string_view text, IRFormMatch& match) {
    string_view type, name;
    if (!matchParameter(text, type, name) || !isOneOf(type, INTEGER_PARAMETER_TYPES)) {
        return false;
    }
    match.groups[0] = type;
    match.groups[1] = name;
    return true;
}

// ^param\s+double\s+([A-Za-z_]\w*)$
bool matchDoubleParameter(string_view text, IRFormMatch& match) {
    string_view type, name;
    if (!matchParameter(text, type, name) || type != "double") {
        return false;
    }
    match.groups[0] = name;
    return true;
}

// The text begins with "arg ". No operand starts with "=", so "arg = ..."
// is a copy into a variable called arg.
bool matchArgument(string_view text, IRFormMatch& match) {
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
bool matchCallWithResult(string_view text, IRFormMatch& match) {
    string_view destination;
    size_t afterEquals = 0;
    if (!matchAssignmentHead(text, match, destination, afterEquals) ||
        text.substr(match.head.wordStart, match.head.wordEnd - match.head.wordStart) != "call" ||
        !matchCallTail(text, match.head.wordStart, match, 1)) {
        return false;
    }
    match.groups[0] = destination;
    return true;
}

// ^call\s+([A-Za-z_]\w*),\s*([0-9]+)$
bool matchCall(string_view text, IRFormMatch& match) { return matchCallTail(text, 0, match, 0); }

// ^if\s+(.+)\s+goto\s+B([0-9]+)$ — the jump is the last "goto" of the text.
bool matchConditionalJump(string_view text, IRFormMatch& match) {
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
bool matchJump(string_view text, IRFormMatch& match) {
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
bool matchReturn(string_view text, IRFormMatch&) { return text == "return"; }

// The text begins with "return ".
bool matchReturnValue(string_view text, IRFormMatch& match) {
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

// dest = word \s+ (.+)$ where the word is one of `words`; groups: dest, word,
// operand. The operand is one value, so "x = inttostring + y", an addition
// to a variable called inttostring, is not a conversion.
template <size_t N>
bool matchPrefixOperation(string_view text, IRFormMatch& match,
                          const std::array<string_view, N>& words) {
    string_view destination;
    size_t afterEquals = 0;
    if (!matchAssignmentHead(text, match, destination, afterEquals)) {
        return false;
    }
    const size_t wordStart = match.head.wordStart;
    const size_t wordEnd = match.head.wordEnd;
    const string_view word = text.substr(wordStart, wordEnd - wordStart);
    // The text is trimmed, so white space after the word means an operand.
    if (!isOneOf(word, words) || wordEnd >= text.size() || !isSpace(text[wordEnd]) ||
        !isSingleOperand(text, wordEnd)) {
        return false;
    }
    match.groups[0] = destination;
    match.groups[1] = word;
    match.groups[2] = text.substr(wordEnd);
    return true;
}

// ^([A-Za-z_]\w*)\s*=\s*(inttostring|chartostring|booltostring|inttochar|chartoint)\s+(.+)$
bool matchConversion(string_view text, IRFormMatch& match) {
    return matchPrefixOperation(text, match, CONVERSIONS);
}

// ^([A-Za-z_]\w*)\s*=\s*inttodouble\s+(.+)$
bool matchIntegerToDouble(string_view text, IRFormMatch& match) {
    constexpr std::array<string_view, 1> words = {"inttodouble"};
    if (!matchPrefixOperation(text, match, words)) {
        return false;
    }
    match.groups[1] = match.groups[2];
    match.groups[2] = {};
    return true;
}

// ^([A-Za-z_]\w*)\s*=\s*doubletostring\s+(.+)$
bool matchDoubleToString(string_view text, IRFormMatch& match) {
    constexpr std::array<string_view, 1> words = {"doubletostring"};
    if (!matchPrefixOperation(text, match, words)) {
        return false;
    }
    match.groups[1] = match.groups[2];
    match.groups[2] = {};
    return true;
}

// The operator that starts at `at` and is followed by white space, trying
// the alternatives || && == != <= >= < > + - * / in that order; empty when
// there is none.
string_view binaryOperatorAt(string_view text, size_t at) {
    const auto followedBySpace = [&](size_t length) {
        return at + length < text.size() && isSpace(text[at + length]);
    };
    const char second = at + 1 < text.size() ? text[at + 1] : '\0';
    switch (text[at]) {
    case '|':
    case '&':
    case '=':
        return second == text[at] && followedBySpace(2) ? text.substr(at, 2) : string_view();
    case '!':
        return second == '=' && followedBySpace(2) ? text.substr(at, 2) : string_view();
    case '<':
    case '>':
        if (second == '=' && followedBySpace(2)) {
            return text.substr(at, 2);
        }
        return followedBySpace(1) ? text.substr(at, 1) : string_view();
    case '+':
    case '-':
    case '*':
    case '/':
        return followedBySpace(1) ? text.substr(at, 1) : string_view();
    default:
        return {};
    }
}

// ^([A-Za-z_]\w*)\s*=\s*(.+)\s+(\|\||&&|==|!=|<=|>=|<|>|\+|-|\*|/)\s+(.+)$
// The greedy left operand makes the rightmost operator the split point.
bool matchBinaryOperation(string_view text, IRFormMatch& match) {
    string_view destination;
    size_t afterEquals = 0;
    if (!matchAssignmentHead(text, match, destination, afterEquals)) {
        return false;
    }
    size_t split = 0;
    string_view splitOperator;
    size_t at = afterEquals;
    while (at < text.size()) {
        if (!isOperatorOrQuote(text[at])) {
            ++at;
            continue;
        }
        if (text[at] == '"' || text[at] == '\'') {
            const size_t end = literalEnd(text, at);
            if (end != at) {
                at = end;
                continue;
            }
        }
        // The left operand needs one character before the white space.
        if (at >= afterEquals + 2 && isSpace(text[at - 1])) {
            const string_view found = binaryOperatorAt(text, at);
            if (!found.empty()) {
                split = at;
                splitOperator = found;
            }
        }
        ++at;
    }
    if (splitOperator.empty()) {
        return false;
    }
    match.groups[0] = destination;
    match.groups[1] = text.substr(afterEquals, split - 1 - afterEquals);
    match.groups[2] = splitOperator;
    match.groups[3] = text.substr(split + splitOperator.size());
    return true;
}

// ^([A-Za-z_]\w*)\s*=\s*(!|-|\+)\s*(.+)$
bool matchUnaryOperation(string_view text, IRFormMatch& match) {
    string_view destination;
    size_t afterEquals = 0;
    if (!matchAssignmentHead(text, match, destination, afterEquals)) {
        return false;
    }
    const size_t op = skipSpaces(text, afterEquals);
    if (op + 1 >= text.size() || (text[op] != '!' && text[op] != '-' && text[op] != '+')) {
        return false;
    }
    match.groups[0] = destination;
    match.groups[1] = text.substr(op, 1);
    match.groups[2] = text.substr(op + 1);
    return true;
}

// ^([A-Za-z_]\w*\s*\[.+\])\s*=\s*(.+)$ — the destination ends at the rightmost
// "]" that "=" and a source follow.
bool matchElementStore(string_view text, IRFormMatch& match) {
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
bool matchCopy(string_view text, IRFormMatch& match) {
    string_view destination;
    size_t afterEquals = 0;
    if (!matchAssignmentHead(text, match, destination, afterEquals) || afterEquals >= text.size()) {
        return false;
    }
    match.groups[0] = destination;
    match.groups[1] = text.substr(afterEquals);
    return true;
}

constexpr std::array<IRFormEntry, 16> INSTRUCTION_FORMS = {{
    {IRForm::IntegerParameter, 'p', IR_SHAPE_NONE, matchIntegerParameter},
    {IRForm::DoubleParameter, 'p', IR_SHAPE_NONE, matchDoubleParameter},
    {IRForm::Argument, 'a', IR_SHAPE_NONE, matchArgument},
    {IRForm::CallWithResult, '\0', IR_SHAPE_ASSIGNMENT | IR_SHAPE_CALL_SOURCE, matchCallWithResult},
    {IRForm::Call, 'c', IR_SHAPE_NONE, matchCall},
    {IRForm::ConditionalJump, 'i', IR_SHAPE_NONE, matchConditionalJump},
    {IRForm::Jump, 'g', IR_SHAPE_NONE, matchJump},
    {IRForm::Return, 'r', IR_SHAPE_NONE, matchReturn},
    {IRForm::ReturnValue, 'r', IR_SHAPE_NONE, matchReturnValue},
    {IRForm::Conversion, '\0', IR_SHAPE_ASSIGNMENT | IR_SHAPE_CONVERSION_SOURCE, matchConversion},
    {IRForm::IntegerToDouble, '\0', IR_SHAPE_ASSIGNMENT | IR_SHAPE_INTTODOUBLE_SOURCE,
     matchIntegerToDouble},
    {IRForm::DoubleToString, '\0', IR_SHAPE_ASSIGNMENT | IR_SHAPE_DOUBLETOSTRING_SOURCE,
     matchDoubleToString},
    {IRForm::BinaryOperation, '\0', IR_SHAPE_ASSIGNMENT, matchBinaryOperation},
    {IRForm::UnaryOperation, '\0', IR_SHAPE_ASSIGNMENT, matchUnaryOperation},
    {IRForm::ElementStore, '\0', IR_SHAPE_ELEMENT_HEAD, matchElementStore},
    {IRForm::Copy, '\0', IR_SHAPE_ASSIGNMENT, matchCopy},
}};

// The shape bits of a text whose assignment head has been read.
unsigned shapeOf(string_view text, const IRFormMatch::AssignmentHead& head) {
    if (head.nameEnd == 0) {
        return IR_SHAPE_NONE;
    }
    if (!head.present) {
        const size_t open = skipSpaces(text, head.nameEnd);
        return open < text.size() && text[open] == '[' ? IR_SHAPE_ELEMENT_HEAD : IR_SHAPE_NONE;
    }
    const string_view word = text.substr(head.wordStart, head.wordEnd - head.wordStart);
    if (word == "call") {
        return IR_SHAPE_ASSIGNMENT | IR_SHAPE_CALL_SOURCE;
    }
    if (word == "inttodouble") {
        return IR_SHAPE_ASSIGNMENT | IR_SHAPE_INTTODOUBLE_SOURCE;
    }
    if (word == "doubletostring") {
        return IR_SHAPE_ASSIGNMENT | IR_SHAPE_DOUBLETOSTRING_SOURCE;
    }
    if (isOneOf(word, CONVERSIONS)) {
        return IR_SHAPE_ASSIGNMENT | IR_SHAPE_CONVERSION_SOURCE;
    }
    return IR_SHAPE_ASSIGNMENT;
}

} // namespace

const std::array<IRFormEntry, 16>& instructionForms() { return INSTRUCTION_FORMS; }

namespace {

// The forms a text may be offered to, one bit per table position: by the
// text's first character, and by its shape bits.
struct Candidates {
    static constexpr unsigned SHAPES = 64;
    std::array<std::uint32_t, 256> byLeading{};
    std::array<std::uint32_t, SHAPES> byShape{};

    constexpr Candidates() {
        static_assert(INSTRUCTION_FORMS.size() <= 32 && IR_SHAPE_ELEMENT_HEAD < SHAPES);
        for (std::size_t form = 0; form < INSTRUCTION_FORMS.size(); ++form) {
            const IRFormEntry& entry = INSTRUCTION_FORMS[form];
            for (std::size_t c = 0; c < byLeading.size(); ++c) {
                if (entry.leading == '\0' ||
                    static_cast<unsigned char>(entry.leading) == c) {
                    byLeading[c] |= 1u << form;
                }
            }
            for (unsigned shape = 0; shape < SHAPES; ++shape) {
                if ((entry.shapes & shape) == entry.shapes) {
                    byShape[shape] |= 1u << form;
                }
            }
        }
    }
};

constexpr Candidates CANDIDATES;

} // namespace

namespace {

// The form at table position `position`, if it is among `forms`. The entry
// is a constant here, so its matcher is called directly and can be inlined.
template <std::size_t position>
bool tryForm(std::uint32_t forms, string_view text, IRFormMatch& match) {
    constexpr IRFormEntry entry = INSTRUCTION_FORMS[position];
    if ((forms >> position & 1u) == 0 || !entry.matches(text, match)) {
        return false;
    }
    match.form = entry.form;
    return true;
}

// Tries the forms in table order; the first that matches decides.
template <std::size_t... positions>
bool tryForms(std::uint32_t forms, string_view text, IRFormMatch& match,
              std::index_sequence<positions...>) {
    return (tryForm<positions>(forms, text, match) || ...);
}

} // namespace

// Runs once per instruction read: the matchers are inlined into it.
[[gnu::flatten]] bool matchInstructionForm(string_view text, IRFormMatch& match) {
    // A matcher writes its groups only once it has matched.
    match.head = readAssignmentHead(text);
    match.groups = {};
    const unsigned shape = shapeOf(text, match.head);
    const unsigned char first = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
    return tryForms(CANDIDATES.byLeading[first] & CANDIDATES.byShape[shape], text, match,
                    std::make_index_sequence<INSTRUCTION_FORMS.size()>());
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
