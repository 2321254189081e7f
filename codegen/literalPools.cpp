#include "codegen/literalPools.h"

#include "codegen/textHelpers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using LabelledLiteral = std::pair<std::string, std::string>;

// Labels are ordered as text, so .LC10 comes before .LC2.
std::vector<LabelledLiteral> sortedByLabel(std::vector<LabelledLiteral> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const auto& left, const auto& right) { return left.second < right.second; });
    return entries;
}

std::vector<LabelledLiteral> labelled(const NameTable<std::uint32_t>& numbers,
                                      const char* prefix) {
    std::vector<LabelledLiteral> entries;
    for (const auto& [literal, number] : numbers) {
        entries.emplace_back(literal, prefix + std::to_string(number));
    }
    return entries;
}

// Literals are numbered in order of first appearance.
std::uint32_t intern(NameTable<std::uint32_t>& numbers, std::string_view literal) {
    if (const auto found = numbers.find(literal); found != numbers.end()) {
        return found->second;
    }
    const auto number = static_cast<std::uint32_t>(numbers.size());
    numbers.emplace(std::string(literal), number);
    return number;
}

// The IEEE 754 bits of a decimal literal, as 16 hexadecimal digits. The
// assembler's own reading of decimal text is off by one unit in the last
// place for some values (2e+23, for one); the C library's strtod rounds
// correctly, and the compiler runs in the "C" locale, so "." is the point.
std::string bitsInHex(const std::string& literal) {
    const double value = std::strtod(literal.c_str(), nullptr);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex(16, '0');
    for (std::size_t i = 16; i-- > 0;) {
        hex[i] = DIGITS[bits & 0xf];
        bits >>= 4;
    }
    return hex;
}

} // namespace

// String literals are numbered in order of first appearance, left to right;
// frame planning, which visits every operand in that order, hands them in
// and keeps each operand's number for the code that loads it.
void LiteralPools::clear() {
    stringNumbers.clear();
    doubleNumbers.clear();
}

std::uint32_t LiteralPools::internString(std::string_view literal) {
    return intern(stringNumbers, literal);
}

std::uint32_t LiteralPools::internDouble(std::string_view literal) {
    return intern(doubleNumbers, literal);
}

void LiteralPools::write(AssemblyWriter& writer) const {
    if (stringNumbers.empty() && doubleNumbers.empty()) {
        return;
    }
    writer.write("\n\t.section .rodata\n");
    for (const auto& [literal, label] : sortedByLabel(labelled(stringNumbers, ".LC"))) {
        writer.placeLabel(label);
        writer.line({".string \"", escapeAssemblyString(unquote(literal)), "\""});
    }
    for (const auto& [literal, label] : sortedByLabel(labelled(doubleNumbers, ".LCD"))) {
        writer.placeLabel(label);
        writer.line({".quad 0x", bitsInHex(literal), " # ", literal});
    }
}
