#pragma once

#include <array>
#include <cstddef>
#include <string_view>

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
// untrimmed; groups[0] is the first group.
struct IRFormMatch {
    IRForm form = IRForm::Copy;
    std::array<std::string_view, 4> groups;

    // Scratch for the matchers: an assignment's "name =" head and the word
    // that starts its source, read once per text however many assignment
    // forms are tried.
    struct AssignmentHead {
        bool known = false;
        bool present = false;
        std::size_t nameEnd = 0;
        std::size_t afterEquals = 0;
        std::size_t wordStart = 0;
        std::size_t wordEnd = 0;
    } head;
};

// What the first words of a text show, read once per text. A form lists the
// shapes every text of it has, and a text that lacks one of them is not
// offered to the form's matcher.
enum IRTextShape : unsigned {
    IR_SHAPE_NONE = 0,
    IR_SHAPE_ASSIGNMENT = 1,             // name =
    IR_SHAPE_CALL_SOURCE = 2,            // name = call
    IR_SHAPE_CONVERSION_SOURCE = 4,      // name = inttostring (or another conversion)
    IR_SHAPE_INTTODOUBLE_SOURCE = 8,     // name = inttodouble
    IR_SHAPE_DOUBLETOSTRING_SOURCE = 16, // name = doubletostring
    IR_SHAPE_ELEMENT_HEAD = 32,          // name [
};

// One entry of the ordered form table. A matcher is given a fresh match, or
// the one matchInstructionForm passes along for the same text.
struct IRFormEntry {
    IRForm form;
    // The first character of every text of the form, or '\0' when it varies:
    // a text that starts otherwise is not offered to the matcher.
    char leading;
    // The IRTextShape bits every text of the form has.
    unsigned shapes;
    bool (*matches)(std::string_view text, IRFormMatch& match);
};

// Every form, in dispatch order.
const std::array<IRFormEntry, 16>& instructionForms();

// Tries the forms in order on an already trimmed text. On success fills
// `match` and returns true.
bool matchInstructionForm(std::string_view text, IRFormMatch& match);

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
