#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace Operators {
struct Operator;
}

// The VornIR instruction forms a reader recognises, in the order they are
// tried: the first form that matches a trimmed instruction text decides.
enum class IRForm {
    IntegerParameter,  // param int|boolean|character|string name
    DoubleParameter,   // param double name
    Argument,          // arg value
    CallWithResult,    // dest = call name, n
    Call,              // call name, n
    ConditionalJump,   // if value goto Bn
    Jump,              // goto Bn
    Return,            // return
    ReturnValue,       // return value
    Conversion,        // dest = inttostring|chartostring|booltostring|inttochar|chartoint value
    IntegerToDouble,   // dest = inttodouble value
    DoubleToString,    // dest = doubletostring value
    BinaryOperation,   // dest = value op value
    UnaryOperation,    // dest = op value
    ElementStore,      // name[index] = value
    Copy,              // dest = value
};

// The capture groups of a matched form, as views into the matched text and
// untrimmed, except that a destination's group (a name, or an element up to
// its "]") never has white space at either end; groups[0] is the first group.
struct IRFormMatch {
    IRForm form = IRForm::Copy;
    std::array<std::string_view, 4> groups;
    // A binary operation's row in the operator table, found while matching.
    const Operators::Operator* binaryOperator = nullptr;
};

// The first form, in the order above, that an already trimmed text matches;
// the text is split into its words once and only the forms it can be are
// looked at. On success fills `match`, which must be default-constructed
// (only the fields of the form found are written), and returns true.
bool matchInstructionForm(std::string_view text, IRFormMatch& match);

// The character classes of IR text: \s for the ASCII range, the start of an
// identifier ([A-Za-z_]) and the rest of one (\w). Every reader of IR text
// asks these of each character, so they are defined here, where a caller
// can have them expanded in place.
constexpr bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool isIdentifierStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
constexpr bool isWordChar(char c) { return isIdentifierStart(c) || (c >= '0' && c <= '9'); }

// If a string or character literal starts at `begin`, the index just past it;
// otherwise `begin`. An unterminated string literal runs to the end of the
// text. Character literals are 'c' or '\c'; a lone quote is no literal.
std::size_t literalEnd(std::string_view text, std::size_t begin);

// Where the string literal that starts with the double quote at `begin` ends
// (the index just past its closing quote), or npos if the text ends first.
std::size_t stringLiteralEnd(std::string_view text, std::size_t begin);

// Where the character literal that starts at `begin` ends, or `begin` if no
// well-formed character literal starts there.
std::size_t characterLiteralEnd(std::string_view text, std::size_t begin);
