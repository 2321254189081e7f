#pragma once

// An IR instruction read into its parts: the form and named fields, with
// every operand already told apart by kind. Every text field views the
// instruction text, which must outlive the structure. The back end reads
// each text into one of these once and works from it; printInstruction
// writes it back as the same text.
#include "shared/operators/operators.h"
#include "shared/vornir-cfg/ir-forms.h"
#include "shared/vornir-cfg/ir-instruction.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class IROperandKind { Name, Element, Integer, Double, String, Character, True, False };

// What every operand has of its own, and all an element's index has: the
// lowering only ever writes a name or an integer literal as an index, so an
// index is never an element and is held in place.
struct IRValue {
    IROperandKind kind = IROperandKind::Name;
    // Filled by the back end: a string literal's number in the string pool
    // (its label is ".LC" and the number), NOT_POOLED until it is pooled.
    static constexpr std::uint32_t NOT_POOLED = ~std::uint32_t{0};
    std::uint32_t poolNumber = NOT_POOLED;
    // As written, trimmed: a name, a literal with its quotes or sign, or
    // name[index]. A view of the instruction text, which the reader's caller
    // keeps alive as long as the operand (the optimizer keeps the texts it
    // makes in its function's arena).
    std::string_view text;
    // Filled by the back end. The frame slot of a name, or of an element's
    // array; none for a literal or a word that names no value.
    std::optional<std::uint32_t> slot;
    // The model's type of the value (an element's: its array's element
    // type); None for text read without types.
    IRValueType valueType = IRValueType::None;
    // The model's value of an integer, character (its code) or boolean
    // literal, so that no one after the lowering reads it from its text; 0
    // for text read without the model.
    std::int64_t value = 0;

    bool isLiteral() const { return kind != IROperandKind::Name && kind != IROperandKind::Element; }
};

struct IROperand : IRValue {
    // Element: the array's name and its index.
    std::string_view arrayName;
    IRValue index;

    // Filled by the back end: the semantic type the value has where the
    // instruction reads it.
    std::string_view type;

    // The name a slot is looked up by: the array's for an element.
    std::string_view slotName() const { return kind == IROperandKind::Element ? arrayName : text; }
    // An element's index as an operand of its own, for code that takes any
    // operand; what it writes there does not reach the element.
    IROperand indexOperand() const {
        IROperand operand;
        static_cast<IRValue&>(operand) = index;
        return operand;
    }
};

// The value of an integer literal operand (a leading `+` allowed); none for
// any other operand, or a literal outside 64 bits.
std::optional<std::int64_t> integerLiteralValue(const IROperand& operand);

struct StructuredInstruction {
    // Every field has its initialiser; a constructor of its own keeps a
    // value-initialised instruction (as a vector makes them) from being
    // zeroed first as well.
    StructuredInstruction() {}

    // The small fields come first, together, so that they share their words.
    IRForm form = IRForm::Copy;
    // Jumps: the target block's number.
    int target = 0;
    // The source line the instruction came from (0 when unknown); carried
    // beside the text, not read from it.
    int line = 0;
    // Whether a space follows a unary operator: the lowering writes one
    // after an operator of the source ("! x"), none in the negation of a
    // condition ("!x").
    bool spacedOperator = true;
    // A binary or unary operator, or a conversion's name, and its row in
    // the operator or the conversion table.
    std::string_view op;
    const Operators::Operator* operatorRow = nullptr;
    const Operators::Conversion* conversionRow = nullptr;
    // Calls.
    std::string_view callee;
    std::size_t argumentCount = 0;
    // IntegerParameter: the parameter's type word.
    std::string_view type;
    // What an assignment, an element store or a parameter writes.
    IROperand destination;
    // The one value of a copy, conversion, unary operation, argument, return
    // or conditional jump; the left side of a binary operation.
    IROperand left;
    // The right side of a binary operation.
    IROperand right;
};

// Reads one instruction text; throws std::runtime_error if no form matches.
// String and character literals are single operands everywhere.
StructuredInstruction readInstruction(std::string_view text);
// The same into a default-constructed instruction where it is to stay, so a
// function's instructions are built in their vector and never moved.
void readInstruction(std::string_view text, StructuredInstruction& instruction);

// Reads one operand text (surrounding white space is dropped); throws
// std::runtime_error for an element whose index is itself an element.
IROperand readOperand(std::string_view text);
// The same into a default-constructed operand.
void readOperand(std::string_view text, IROperand& operand);

// What is read views the text, so a text that dies with the call is refused
// when compiling; a string literal lives on and is read as a view.
StructuredInstruction readInstruction(std::string&&) = delete;
void readInstruction(std::string&&, StructuredInstruction&) = delete;
IROperand readOperand(std::string&&) = delete;
void readOperand(std::string&&, IROperand&) = delete;
inline StructuredInstruction readInstruction(const char* text) {
    return readInstruction(std::string_view(text));
}
inline void readInstruction(const char* text, StructuredInstruction& instruction) {
    readInstruction(std::string_view(text), instruction);
}
inline IROperand readOperand(const char* text) { return readOperand(std::string_view(text)); }
inline void readOperand(const char* text, IROperand& operand) {
    readOperand(std::string_view(text), operand);
}

struct IRFunctionTables;

// The structured form of a model instruction, written into a
// default-constructed one: every text field views the tables' names and
// spellings, which must outlive it.
void structuredInstruction(const IRFunctionTables& tables, const IRInstruction& instruction,
                           StructuredInstruction& structured);
// The model instruction of a structured one. Names and spellings the tables
// do not have join them, a new name with its operand's type; each operand,
// and the result, has the type its structured operand carries, or else its
// name's or its literal's.
IRInstruction modelInstruction(const StructuredInstruction& structured, IRFunctionTables& tables);

// The instruction as IR text, as the lowering writes it.
std::string printInstruction(const StructuredInstruction& instruction);
std::string printOperand(const IROperand& operand);

// The literal spellings, as the operand reader tells them apart.
bool isIntegerLiteral(std::string_view text);  // [+-]?[0-9]+
bool isDoubleLiteral(std::string_view text);   // [+-]? digits with exactly one "."
// ^([A-Za-z_]\w*)\s*\[\s*(.+)\s*\]$: the index is everything between the
// first "[" and the final "]", trimmed, so a nested access stays whole (for
// readOperand to refuse).
bool parseArrayAccess(std::string_view text, std::string_view& name, std::string_view& index);
// Drops spaces, tabs, carriage returns and line feeds at both ends. Every
// operand and instruction read is trimmed, so it is defined here, where the
// reader can have it expanded in place.
constexpr std::string_view trimText(std::string_view text) {
    const auto trimmed = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && trimmed(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && trimmed(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}
