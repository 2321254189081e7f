#pragma once

// One VornIR instruction as the lowering makes it: an operation, the value
// types the analyser gave its result and operands, and operands that refer
// to the function's names and spellings by number (ir-names.h). The text of
// an instruction is printed from this (IRFunction::instructionText).
#include "shared/operators/operators.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The types a value has; None where there is no value (a jump, a void
// call) or where the type is not known (an instruction read from text).
// Void is only ever a parameter's that the analyser refuses.
enum class IRValueType : std::uint8_t { None, Int, Double, Boolean, Character, String, Void };

// The analyser's spelling ("int", "double", ...); empty for None.
std::string_view typeSpelling(IRValueType type);
// The type a spelling names; None for any other word ("void" included).
IRValueType typeNamed(std::string_view spelling);

// One enumeration of what an instruction does. The operators and the
// conversions come first, a row each, in the order of their tables in
// shared/operators, so that a row and its operation convert by position.
enum class IROperation : std::uint8_t {
    // Operators::binaryOperators()
    Or, And, Equal, NotEqual, LessEqual, GreaterEqual, Less, Greater,
    Add, Subtract, Multiply, Divide,
    // Operators::unaryOperators()
    Not, Negate, Plus,
    // Operators::conversions()
    IntToDouble, IntToChar, CharToInt, IntToString, DoubleToString, BoolToString, CharToString,
    // result = value
    Copy,
    // result = array[index]
    ElementLoad,
    // array[index] = value
    ElementStore,
    // param type name
    Parameter,
    // arg value
    Argument,
    // [result =] call callee, count
    Call,
    // return [value]
    Return,
    // goto Bn
    Jump,
    // if value goto Bn
    ConditionalJump,
};

// The operator or conversion row of an operation, or nullptr when it has
// none of that kind.
const Operators::Operator* binaryRow(IROperation operation);
const Operators::Operator* unaryRow(IROperation operation);
const Operators::Conversion* conversionRow(IROperation operation);
IROperation binaryOperation(const Operators::Operator& row);
IROperation unaryOperation(const Operators::Operator& row);
IROperation conversionOperation(const Operators::Conversion& row);

enum class IRRefKind : std::uint8_t { None, Name, Element, Integer, Double, Character, Boolean, String };

// An operand. A name (local, parameter or temporary) is its number in the
// function's name table; a literal is its spelling's number in the
// function's spellings, with its value beside it where it is an integer, a
// character or a boolean; an element is its array's name and an index that
// is a name or an integer literal.
struct IRRef {
    IRRefKind kind = IRRefKind::None;
    // The value's type where the instruction reads or writes it.
    IRValueType type = IRValueType::None;
    // Element: the index's kind, Name or Integer.
    IRRefKind indexKind = IRRefKind::None;
    // Marks the optimiser sets on an element for the back end; the text
    // shows neither. They sit in the byte the fields above leave free.
    // The index is proven to lie in [0, length): no bounds check.
    bool indexInRange : 1 = false;
    // An element store through which the function's first loop fills the
    // whole array before anything reads it: the prologue need not clear it.
    bool fillsArray : 1 = false;
    // Name: its number; Element: its array's; a literal: its spelling's.
    std::uint32_t number = 0;
    // Element: the index's number (a name's, or an integer's spelling's).
    std::uint32_t index = 0;
    // Element: the spelling of the whole operand, "a[i]".
    std::uint32_t spelling = 0;
    // Integer, Character (its code), Boolean (0 or 1); an element's
    // integer index.
    std::int64_t value = 0;

    bool isLiteral() const {
        return kind != IRRefKind::None && kind != IRRefKind::Name && kind != IRRefKind::Element;
    }
};

struct IRInstruction {
    IROperation operation = IROperation::Copy;
    // The result's type; None when there is no result.
    IRValueType type = IRValueType::None;
    // The dump's empty line before the instruction (after the parameters).
    bool separated = false;
    // Whether a space follows a unary operator: the lowering writes one
    // after an operator of the source ("! x"), none in the negation of a
    // condition ("!x").
    bool spacedOperator = true;
    // The source line the instruction was lowered from (0 when unknown).
    int line = 0;
    // Jumps: the target block's number. Calls: the argument count.
    int target = 0;
    // Calls: the callee's spelling number.
    std::uint32_t callee = 0;
    // What a copy, operation, conversion, call, element store or parameter
    // writes (None for a void call and for the forms with no result).
    IRRef result;
    // The value of a copy, conversion, unary operation, argument, return or
    // conditional jump; the left side of a binary operation.
    IRRef left;
    // The right side of a binary operation.
    IRRef right;
};
