#pragma once

// Reading and typing one operand text: its kind, the slot it names and its
// semantic type. These run for every operand of every instruction, so they
// are inline; the header is included by codeGenerator.h.
#include "codegen/codeGenerator.h"

// The literal kinds are told apart by their first character, so at most one
// literal test runs per operand; what is left is an element access or a name.
inline CodeGenerator::Operand CodeGenerator::readOperand(std::string_view value,
                                                         const FunctionContext& context) const {
    Operand operand;
    const std::string_view v = trimView(value);
    operand.text = v;
    const char first = v.empty() ? '\0' : v.front();
    const char last = v.empty() ? '\0' : v.back();
    if (first == '"' && v.size() >= 2 && last == '"') {
        operand.kind = OperandKind::String;
        return operand;
    }
    if (first == '\'' && v.size() >= 2 && last == '\'') {
        operand.kind = OperandKind::Character;
        return operand;
    }
    if (mayBeNumber(v)) {
        if (isDoubleLiteral(v)) {
            operand.kind = OperandKind::Double;
            return operand;
        }
        if (isIntegerLiteral(v)) {
            operand.kind = OperandKind::Integer;
            return operand;
        }
    } else if (first == 't' && v == "true") {
        operand.kind = OperandKind::True;
        return operand;
    } else if (first == 'f' && v == "false") {
        operand.kind = OperandKind::False;
        return operand;
    }
    if (last == ']' && parseArrayAccess(v, operand.arrayName, operand.index)) {
        operand.kind = OperandKind::Element;
        operand.slot = slotOfName(operand.arrayName, context);
        return operand;
    }
    operand.slot = slotOfName(v, context);
    return operand;
}

// A name of the instruction being written is found among the names the
// scan saw in it, by where it starts; any other text (an argument kept
// from an earlier instruction, a word the scan did not take) is looked up.
inline std::uint32_t CodeGenerator::slotOfName(std::string_view name,
                                               const FunctionContext& context) {
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(context.currentText.data());
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(name.data()) - start;
    if (offset < context.currentText.size()) {
        const OccurrenceRange& range = context.currentOccurrences;
        const NameOccurrence* occurrence = range.next;
        if (occurrence == range.last || occurrence->offset != offset) {
            occurrence = range.first;
            while (occurrence != range.last && occurrence->offset != offset) {
                ++occurrence;
            }
        }
        if (occurrence != range.last &&
            context.stackOffsets.keyAt(occurrence->slot).length == name.size()) {
            range.next = occurrence + 1;
            return occurrence->slot;
        }
    }
    return context.stackOffsets.indexOf(name);
}

// A literal's kind gives its type; an element access takes its array's
// declared type; a name the type recorded for it, else its declared type,
// else "int". A recorded type overrides the declared one.
inline std::string_view CodeGenerator::typeOf(const Operand& operand,
                                              const FunctionContext& context) const {
    // Tests in order of how often each kind occurs, rather than a switch:
    // a jump table would cost a hard-to-predict indirect branch per operand.
    std::string_view type;
    const OperandKind kind = operand.kind;
    if (kind == OperandKind::Name) {
        if (operand.slot != NO_SLOT && context.valueTypes[operand.slot].data()) {
            return context.valueTypes[operand.slot];
        }
        return declaredType(operand.text, operand.slot, context, type) ? type : "int";
    }
    if (kind == OperandKind::Integer) {
        return "int";
    }
    if (kind == OperandKind::Element) {
        // No symbol or recorded type has a name with brackets in it.
        return declaredType(operand.arrayName, operand.slot, context, type) ? type : "int";
    }
    if (kind == OperandKind::String) {
        return "string";
    }
    if (kind == OperandKind::Double) {
        return "double";
    }
    if (kind == OperandKind::Character) {
        return "character";
    }
    return "boolean";
}

// Only names with a slot get a type: any other destination fails to be
// stored. An empty type is still a recorded one.
inline void CodeGenerator::recordType(FunctionContext& context, const Operand& name,
                                      std::string_view type) {
    const std::uint32_t slot = slotOf(name, context);
    if (slot != NO_SLOT) {
        context.valueTypes[slot] = type.data() ? type : std::string_view("", 0);
    }
}

inline bool CodeGenerator::hasRecordedType(const FunctionContext& context, const Operand& name) {
    const std::uint32_t slot = slotOf(name, context);
    return slot != NO_SLOT && context.valueTypes[slot].data() != nullptr;
}
