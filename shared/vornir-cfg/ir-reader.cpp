// The one reader of IR instruction text: the first matching form decides,
// and its groups become named fields and operands.
#include "shared/vornir-cfg/ir-structured.h"

#include <charconv>
#include <stdexcept>

namespace {

using std::size_t;
using std::string_view;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t afterSign(string_view text) {
    return !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
}

[[noreturn]] void unsupported(string_view text) {
    throw std::runtime_error("unsupported IR instruction: " + std::string(text));
}

// A decimal number as written after "B" or in a call's argument count; one
// too large for the field is no instruction.
template <typename Number>
Number decimal(string_view digits, string_view text) {
    Number number = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (result.ec != std::errc()) {
        unsupported(text);
    }
    return number;
}

struct UnterminatedString {};

void literal(IROperandKind kind, string_view text, IROperand& operand) {
    operand.kind = kind;
    operand.text = text;
}

void readFields(string_view text, StructuredInstruction& instruction);
// Reads an operand text that has no white space at either end.
void readTrimmedOperand(string_view text, IROperand& operand);
// An operand that ends in "]" is an element if it is name[index].
void readElement(string_view text, IROperand& operand);
// Reads an element's index: any operand but an element.
void readIndex(string_view text, IROperand& element);

} // namespace

namespace {

// Integer for [+-]?[0-9]+, Double for a sign and digits with exactly one
// ".", none for any other text: one pass tells the two apart.
std::optional<IROperandKind> numberKind(string_view text) {
    int points = 0;
    int digits = 0;
    for (size_t i = afterSign(text); i < text.size(); ++i) {
        if (text[i] == '.') {
            ++points;
        } else if (isDigit(text[i])) {
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || points > 1) {
        return std::nullopt;
    }
    return points == 1 ? IROperandKind::Double : IROperandKind::Integer;
}

} // namespace

bool isIntegerLiteral(string_view text) { return numberKind(text) == IROperandKind::Integer; }

bool isDoubleLiteral(string_view text) { return numberKind(text) == IROperandKind::Double; }

bool parseArrayAccess(string_view text, string_view& name, string_view& index) {
    if (text.empty() || !isIdentifierStart(text[0]) || text.back() != ']') {
        return false;
    }
    size_t nameEnd = 1;
    while (nameEnd < text.size() && isWordChar(text[nameEnd])) {
        ++nameEnd;
    }
    size_t open = nameEnd;
    while (open < text.size() && isSpace(text[open])) {
        ++open;
    }
    const size_t close = text.size() - 1;
    if (open >= close || text[open] != '[' || open + 1 == close) {
        return false;
    }
    name = text.substr(0, nameEnd);
    index = trimText(text.substr(open + 1, close - open - 1));
    return true;
}

namespace {

// A string, character or number literal. A quoted text is a literal
// whatever it holds.
bool readLiteral(string_view v, IROperand& operand) {
    if (!v.empty() && v.front() == '"') {
        const size_t end = stringLiteralEnd(v, 0);
        if (end == string_view::npos) {
            throw UnterminatedString();
        }
        // Anything after the literal makes the text no operand at all.
        if (end == v.size()) {
            literal(IROperandKind::String, v, operand);
            return true;
        }
    }
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') {
        literal(IROperandKind::Character, v, operand);
        return true;
    }
    if (const std::optional<IROperandKind> number = numberKind(v)) {
        literal(*number, v, operand);
        return true;
    }
    return false;
}

} // namespace

void readOperand(string_view value, IROperand& operand) {
    readTrimmedOperand(trimText(value), operand);
}

namespace {

// The literal kinds first, then an element access, else a name. A text that
// begins like an identifier is no string, character or number, and only
// one that does can be an element.
void readTrimmedOperand(string_view v, IROperand& operand) {
    if (v.empty() || !isIdentifierStart(v.front())) {
        if (!readLiteral(v, operand)) {
            operand.kind = IROperandKind::Name;
            operand.text = v;
        }
        return;
    }
    if (v == "true") {
        return literal(IROperandKind::True, v, operand);
    }
    if (v == "false") {
        return literal(IROperandKind::False, v, operand);
    }
    operand.kind = IROperandKind::Name;
    operand.text = v;
    // Most operands are plain names: only one that ends in "]" is looked at
    // as an element.
    if (v.back() == ']') {
        readElement(v, operand);
    }
}

void readElement(string_view text, IROperand& operand) {
    string_view arrayName, index;
    if (parseArrayAccess(text, arrayName, index)) {
        operand.kind = IROperandKind::Element;
        operand.arrayName = arrayName;
        readIndex(index, operand);
    }
}

void readIndex(string_view text, IROperand& element) {
    IROperand index;
    readOperand(text, index);
    if (index.kind == IROperandKind::Element) {
        throw std::runtime_error("element index that is itself an element in IR operand: " +
                                 std::string(element.text));
    }
    element.index = index;
}

} // namespace

std::optional<std::int64_t> integerLiteralValue(const IROperand& operand) {
    if (operand.kind != IROperandKind::Integer) {
        return std::nullopt;
    }
    string_view text = operand.text;
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end ? std::optional(value) : std::nullopt;
}

IROperand readOperand(string_view text) {
    IROperand operand;
    readOperand(text, operand);
    return operand;
}

void readInstruction(string_view untrimmed, StructuredInstruction& instruction) {
    const string_view text = trimText(untrimmed);
    try {
        readFields(text, instruction);
    } catch (const UnterminatedString&) {
        throw std::runtime_error("unterminated string literal in IR instruction: " +
                                 std::string(text));
    }
}

StructuredInstruction readInstruction(string_view text) {
    StructuredInstruction instruction;
    readInstruction(text, instruction);
    return instruction;
}

namespace {

// A destination's group is a name, or an element as written up to its "]":
// the match leaves no white space around it.
void readFields(string_view text, StructuredInstruction& instruction) {
    IRFormMatch match;
    if (!matchInstructionForm(text, match)) {
        unsupported(text);
    }
    const auto& groups = match.groups;
    instruction.form = match.form;
    switch (match.form) {
    case IRForm::IntegerParameter:
        instruction.type = groups[0];
        readTrimmedOperand(groups[1], instruction.destination);
        break;
    case IRForm::DoubleParameter:
        readTrimmedOperand(groups[0], instruction.destination);
        break;
    case IRForm::Argument:
    case IRForm::ReturnValue:
        readOperand(groups[0], instruction.left);
        break;
    case IRForm::CallWithResult:
        readTrimmedOperand(groups[0], instruction.destination);
        instruction.callee = groups[1];
        instruction.argumentCount = decimal<std::size_t>(groups[2], text);
        break;
    case IRForm::Call:
        instruction.callee = groups[0];
        instruction.argumentCount = decimal<std::size_t>(groups[1], text);
        break;
    case IRForm::ConditionalJump:
        readOperand(groups[0], instruction.left);
        instruction.target = decimal<int>(groups[1], text);
        break;
    case IRForm::Jump:
        instruction.target = decimal<int>(groups[0], text);
        break;
    case IRForm::Return:
        break;
    case IRForm::Conversion:
    case IRForm::UnaryOperation:
        readTrimmedOperand(groups[0], instruction.destination);
        instruction.op = groups[1];
        // The matcher checked the spelling against its own table.
        if (match.form == IRForm::UnaryOperation) {
            instruction.operatorRow = Operators::findUnary(instruction.op);
        } else {
            instruction.conversionRow = Operators::findConversion(instruction.op);
        }
        instruction.spacedOperator = !groups[2].empty() && isSpace(groups[2].front());
        readOperand(groups[2], instruction.left);
        break;
    case IRForm::IntegerToDouble:
    case IRForm::DoubleToString:
        readTrimmedOperand(groups[0], instruction.destination);
        instruction.op = match.form == IRForm::IntegerToDouble ? "inttodouble" : "doubletostring";
        instruction.conversionRow = Operators::findConversion(instruction.op);
        readOperand(groups[1], instruction.left);
        break;
    case IRForm::BinaryOperation:
        readTrimmedOperand(groups[0], instruction.destination);
        readOperand(groups[1], instruction.left);
        instruction.op = groups[2];
        instruction.operatorRow = match.binaryOperator;
        readOperand(groups[3], instruction.right);
        break;
    case IRForm::ElementStore:
    case IRForm::Copy:
        readTrimmedOperand(groups[0], instruction.destination);
        readOperand(groups[1], instruction.left);
        break;
    }
}

} // namespace
