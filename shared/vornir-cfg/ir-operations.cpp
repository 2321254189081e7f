// Value types by their spelling, and operations by their row of the
// operator and conversion tables.
#include "shared/vornir-cfg/ir-instruction.h"

#include <array>

namespace {

// An enumerator's value is its position here, in both directions: typeSpelling indexes with it and
// typeNamed casts an index back. The list and IRValueType must change together.
constexpr std::array<std::string_view, 7> TYPE_SPELLINGS = {
    "", "int", "double", "boolean", "character", "string", "void"};

// The enumerators run in the order of the tables: binary operators from Or, unary ones from Not,
// conversions from IntToDouble up to Copy. An operation is its block's first value plus its row's
// index, so a row added or moved needs the same change in IROperation.
constexpr auto FIRST_BINARY = static_cast<std::size_t>(IROperation::Or);
constexpr auto FIRST_UNARY = static_cast<std::size_t>(IROperation::Not);
constexpr auto FIRST_CONVERSION = static_cast<std::size_t>(IROperation::IntToDouble);
constexpr auto AFTER_CONVERSIONS = static_cast<std::size_t>(IROperation::Copy);

// Null for an operation before `first` or past the last row. The lower bound is tested first
// because the subtraction is unsigned and would wrap. With `first` at 10, operation 12 gives the
// row at index 2.
template <typename Row>
const Row* rowAt(std::span<const Row> rows, IROperation operation, std::size_t first) {
    const auto at = static_cast<std::size_t>(operation);
    return at >= first && at - first < rows.size() ? &rows[at - first] : nullptr;
}

// The index comes from the row's address, so `row` must be an element of `rows` itself, not a copy
// of one.
template <typename Row>
IROperation operationAt(std::span<const Row> rows, const Row& row, std::size_t first) {
    return static_cast<IROperation>(first + static_cast<std::size_t>(&row - rows.data()));
}

} // namespace

std::string_view typeSpelling(IRValueType type) {
    return TYPE_SPELLINGS[static_cast<std::size_t>(type)];
}

IRValueType typeNamed(std::string_view spelling) {
    // Starting past the empty entry lets an empty spelling, like an unknown one, end as None.
    for (std::size_t i = 1; i < TYPE_SPELLINGS.size(); ++i) {
        if (TYPE_SPELLINGS[i] == spelling) {
            return static_cast<IRValueType>(i);
        }
    }
    return IRValueType::None;
}

const Operators::Operator* binaryRow(IROperation operation) {
    const Operators::Operator* row =
        rowAt(Operators::binaryOperators(), operation, FIRST_BINARY);
    // The bound keeps a unary operation from passing for a binary one, however many rows the table
    // has.
    return static_cast<std::size_t>(operation) < FIRST_UNARY ? row : nullptr;
}

const Operators::Operator* unaryRow(IROperation operation) {
    const Operators::Operator* row = rowAt(Operators::unaryOperators(), operation, FIRST_UNARY);
    return static_cast<std::size_t>(operation) < FIRST_CONVERSION ? row : nullptr;
}

const Operators::Conversion* conversionRow(IROperation operation) {
    const Operators::Conversion* row =
        rowAt(Operators::conversions(), operation, FIRST_CONVERSION);
    return static_cast<std::size_t>(operation) < AFTER_CONVERSIONS ? row : nullptr;
}

IROperation binaryOperation(const Operators::Operator& row) {
    return operationAt(Operators::binaryOperators(), row, FIRST_BINARY);
}

IROperation unaryOperation(const Operators::Operator& row) {
    return operationAt(Operators::unaryOperators(), row, FIRST_UNARY);
}

IROperation conversionOperation(const Operators::Conversion& row) {
    return operationAt(Operators::conversions(), row, FIRST_CONVERSION);
}
