// The string and double pools: every literal gets one label in read-only
// data, shared by all its uses.
#include "codegen/codeGenerator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

using LabelledLiteral = std::pair<std::string, std::string>;

bool compareLabels(const LabelledLiteral& left, const LabelledLiteral& right) {
    return left.second < right.second;
}

std::vector<LabelledLiteral> sortedByLabel(const NameMap<std::string>& labels) {
    std::vector<LabelledLiteral> entries(labels.all().begin(), labels.all().end());
    std::sort(entries.begin(), entries.end(), compareLabels);
    return entries;
}

const std::string& intern(NameMap<std::string>& labels, int& counter, const char* prefix,
                          std::string_view literal) {
    if (const std::string* found = labels.find(literal)) {
        return *found;
    }
    std::string label = prefix + std::to_string(counter);
    ++counter;
    return labels.insert(literal, std::move(label));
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

// String literals are numbered in order of first appearance, left to right.
// A character literal is skipped whole, so '"' starts no string.
void CodeGenerator::collectStringLiterals(const IRProgram& program) {
    for (const IRFunction& function : program.getFunctions()) {
        for (const IRBasicBlock& block : function.getBlocks()) {
            for (const IRInstruction& instruction : block.getInstructions()) {
                const std::string& text = instruction.getText();
                // Most instructions hold no string at all.
                if (text.find('"') == std::string::npos) {
                    continue;
                }
                std::size_t at = 0;
                while (at < text.size()) {
                    if (text[at] == '\'') {
                        const std::size_t end = characterLiteralEnd(text, at);
                        at = end == at ? at + 1 : end;
                        continue;
                    }
                    if (text[at] != '"') {
                        ++at;
                        continue;
                    }
                    const std::size_t end = stringLiteralEnd(text, at);
                    if (end == std::string::npos) {
                        throw std::runtime_error(
                            "unterminated string literal in IR instruction: " + text);
                    }
                    internString(std::string_view(text).substr(at, end - at));
                    at = end;
                }
            }
        }
    }
}

const std::string& CodeGenerator::internString(std::string_view literal) {
    return intern(stringLabels, nextStringLabel, ".LC", literal);
}

const std::string& CodeGenerator::internDouble(std::string_view literal) {
    return intern(doubleLabels, nextDoubleLabel, ".LCD", literal);
}

void CodeGenerator::emitReadOnlyData() {
    if (stringLabels.empty() && doubleLabels.empty()) {
        return;
    }
    write("\n\t.section .rodata\n");
    for (const auto& [literal, label] : sortedByLabel(stringLabels)) {
        emitLabel(label);
        emitLine(".string \"", escapeAssemblyString(unquote(literal)), "\"");
    }
    for (const auto& [literal, label] : sortedByLabel(doubleLabels)) {
        emitLabel(label);
        emitLine(".quad 0x", bitsInHex(literal), " # ", literal);
    }
}
