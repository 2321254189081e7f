// The string and double pools: every literal gets one label in read-only
// data, shared by all its uses.
#include "codegen/codeGenerator.h"

#include <algorithm>
#include <stdexcept>

namespace {

using LabelledLiteral = std::pair<std::string, std::string>;

bool compareLabels(const LabelledLiteral& left, const LabelledLiteral& right) {
    return left.second < right.second;
}

std::vector<LabelledLiteral> sortedByLabel(
    const std::unordered_map<std::string, std::string>& labels) {
    std::vector<LabelledLiteral> entries(labels.begin(), labels.end());
    std::sort(entries.begin(), entries.end(), compareLabels);
    return entries;
}

std::string intern(std::unordered_map<std::string, std::string>& labels, int& counter,
                   const char* prefix, const std::string& literal) {
    auto found = labels.find(literal);
    if (found != labels.end()) {
        return found->second;
    }
    std::string label = prefix + std::to_string(counter);
    ++counter;
    labels.emplace(literal, label);
    return label;
}

} // namespace

// String literals are numbered in order of first appearance, left to right.
// A character literal is skipped whole, so '"' starts no string.
void CodeGenerator::collectStringLiterals(const IRProgram& program) {
    for (const IRFunction& function : program.getFunctions()) {
        for (const IRBasicBlock& block : function.getBlocks()) {
            for (const IRInstruction& instruction : block.getInstructions()) {
                const std::string& text = instruction.getText();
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
                    internString(text.substr(at, end - at));
                    at = end;
                }
            }
        }
    }
}

std::string CodeGenerator::internString(const std::string& literal) {
    return intern(stringLabels, nextStringLabel, ".LC", literal);
}

std::string CodeGenerator::internDouble(const std::string& literal) {
    return intern(doubleLabels, nextDoubleLabel, ".LCD", literal);
}

void CodeGenerator::emitReadOnlyData() {
    if (stringLabels.empty() && doubleLabels.empty()) {
        return;
    }
    *out << "\n\t.section .rodata\n";
    for (const auto& [literal, label] : sortedByLabel(stringLabels)) {
        emitLabel(label);
        *out << "\t.string \"" << escapeAssemblyString(unquote(literal)) << "\"\n";
    }
    for (const auto& [literal, label] : sortedByLabel(doubleLabels)) {
        emitLabel(label);
        *out << "\t.double " << literal << "\n";
    }
}
