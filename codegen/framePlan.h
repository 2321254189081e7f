#pragma once

// A function's frame: every name its instructions use gets a fixed 8-byte
// slot (an array 8 bytes per element). Slots are numbered as the names are
// first met and lie downward from -8(%rbp) in byte-wise order of the names.
#include "shared/symboltable/symbolTable.h"
#include "shared/vornir-cfg/ir-function.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where one name lives.
struct FrameSlot {
    // A view of the function's names or spellings, or of the plan's own
    // words.
    std::string_view name;
    // The displacement from %rbp of the slot's lowest address (an array's
    // element 0).
    int offset = 0;
    // The element count of an array, else 0.
    int arrayLength = 0;
};

class FramePlan {
public:
    FramePlan() = default;
    // Throws std::runtime_error for an array without a positive size and
    // for a frame larger than 32-bit displacements from %rbp reach.
    FramePlan(const IRFunction& function, const SymbolTable& symbols);

    std::size_t size() const { return frameSlots.size(); }
    const FrameSlot& operator[](std::uint32_t slot) const { return frameSlots[slot]; }
    const std::vector<FrameSlot>& slots() const { return frameSlots; }
    // The frame's size, a multiple of 16.
    int frameSize() const { return size16; }

    // The slot of a name by its number; none for a word that names no value
    // (an IR keyword or a block the function does not declare, a text that
    // is no identifier).
    std::optional<std::uint32_t> nameSlot(std::uint32_t name) const { return nameSlots[name]; }

    // Only the slots marked keep a place in the frame, in the order they
    // had, packed from -8(%rbp) down.
    void keepOnly(const std::vector<bool>& kept);

private:
    class Walk;

    std::vector<FrameSlot> frameSlots;
    // By name number.
    std::vector<std::optional<std::uint32_t>> nameSlots;
    // Slot names that are neither the function's names nor its spellings:
    // a declared word that only the instructions' own words use ("goto").
    std::deque<std::string> words;
    int size16 = 0;
};
