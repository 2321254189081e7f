#pragma once

// Loading a read operand into a register and storing one from a register.
// These run for every operand of every instruction, so they are inline; the
// header is included by codeGenerator.h. The rest of value movement is in
// valueMovement.cpp.
#include "codegen/codeGenerator.h"

#include <stdexcept>
#include <string>

inline void CodeGenerator::loadValue(const Operand& value, std::string_view reg,
                                     FunctionContext& context) {
    // Most operands are names with a slot: they skip the literal kinds.
    if (value.kind == OperandKind::Name && value.slot != NO_SLOT) {
        emitLine("movq ", context.slotAddresses[value.slot].view(), ", ", reg);
        return;
    }
    switch (value.kind) {
    case OperandKind::True:
        emitLine("movq $1, ", reg);
        return;
    case OperandKind::False:
        emitLine("xorq ", reg, ", ", reg);
        return;
    case OperandKind::Integer:
        emitLine("movq $", value.text, ", ", reg);
        return;
    case OperandKind::String: {
        const std::string* label = stringLabels.find(value.text);
        if (!label) {
            throw std::runtime_error("uninterned string literal");
        }
        emitLine("leaq ", *label, "(%rip), ", reg);
        return;
    }
    case OperandKind::Character:
        // Two quotes with nothing between them are no character.
        if (value.text.size() > 2) {
            emitLine("movq $", Decimal(characterCode(value.text)).view(), ", ", reg);
            return;
        }
        break;
    case OperandKind::Element:
        elementAddress(value, context);
        emitLine("movq (%r10,%r11,8), ", reg);
        return;
    case OperandKind::Double:
    case OperandKind::Name:
        break;
    }
    const std::uint32_t slot = slotOf(value, context);
    if (slot == NO_SLOT) {
        throw std::runtime_error("unknown IR value: " + std::string(value.text));
    }
    emitLine("movq ", context.slotAddresses[slot].view(), ", ", reg);
}

// Integer literals count as doubles here, so d + 1 needs no conversion.
inline void CodeGenerator::loadDouble(const Operand& value, std::string_view reg,
                                      FunctionContext& context) {
    if (value.kind == OperandKind::Double || value.kind == OperandKind::Integer) {
        emitLine("movsd ", internDouble(value.text), "(%rip), ", reg);
        return;
    }
    if (value.kind == OperandKind::Element) {
        elementAddress(value, context);
        emitLine("movsd (%r10,%r11,8), ", reg);
        return;
    }
    const std::uint32_t slot = slotOf(value, context);
    if (slot == NO_SLOT) {
        throw std::runtime_error("unknown double IR value: " + std::string(value.text));
    }
    emitLine("movsd ", context.slotAddresses[slot].view(), ", ", reg);
}

inline void CodeGenerator::storeValue(const Operand& name, std::string_view reg,
                                      FunctionContext& context) {
    if (name.kind == OperandKind::Element) {
        elementAddress(name, context);
        emitLine("movq ", reg, ", (%r10,%r11,8)");
        return;
    }
    const std::uint32_t slot = slotOf(name, context);
    if (slot == NO_SLOT) {
        throw std::runtime_error("no stack slot for IR value: " + std::string(name.text));
    }
    emitLine("movq ", reg, ", ", context.slotAddresses[slot].view());
}

inline void CodeGenerator::storeDouble(const Operand& name, std::string_view reg,
                                       FunctionContext& context) {
    if (name.kind == OperandKind::Element) {
        elementAddress(name, context);
        emitLine("movsd ", reg, ", (%r10,%r11,8)");
        return;
    }
    const std::uint32_t slot = slotOf(name, context);
    if (slot == NO_SLOT) {
        throw std::runtime_error("no stack slot for double IR value: " + std::string(name.text));
    }
    emitLine("movsd ", reg, ", ", context.slotAddresses[slot].view());
}
