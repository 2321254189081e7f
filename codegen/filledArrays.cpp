// The filling-loop proof behind the arrays -O leaves uncleared (see
// filledArrays.h). Only the function's first loop is looked at: the one
// that the straight run of blocks from the entry falls into.
#include "codegen/filledArrays.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace {

// An element operand carries two slots, its array's and its index's, so a[i] mentions both a and
// i. The index is tested by the recursive call.
bool mentions(const IROperand& operand, std::uint32_t slot) {
    if (operand.text.empty()) {
        return false;
    }
    if (operand.slot == slot) {
        return true;
    }
    return operand.kind == IROperandKind::Element && mentions(operand.indexOperand(), slot);
}

bool mentions(const StructuredInstruction& instruction, std::uint32_t slot) {
    return mentions(instruction.destination, slot) || mentions(instruction.left, slot) ||
           mentions(instruction.right, slot);
}

// A store to an element is no write here: a[i] = x changes neither the name a nor the name i.
bool writes(const StructuredInstruction& instruction, std::uint32_t slot) {
    return instruction.destination.kind == IROperandKind::Name &&
           instruction.destination.slot == slot;
}

// A name can lack a slot, as an undeclared IR word does. Callers test this before they dereference
// `slot`.
bool isName(const IROperand& operand) {
    return operand.kind == IROperandKind::Name && operand.slot.has_value();
}

// A call is left out, because control comes back to the instruction after it.
bool isTransfer(IRForm form) {
    return form == IRForm::Jump || form == IRForm::ConditionalJump || form == IRForm::Return ||
           form == IRForm::ReturnValue;
}

bool isOne(const IROperand& operand) { return integerLiteralValue(operand) == 1; }

// `instruction` computes counter + 1.
bool isIncrement(const StructuredInstruction& instruction, std::uint32_t counter) {
    if (instruction.form != IRForm::BinaryOperation || instruction.op != "+") {
        return false;
    }
    // The constant may stand on either side, and the destination is not looked at, so i = i + 1, t
    // = i + 1 and t = 1 + i all match.
    return (instruction.left.slot == counter && isName(instruction.left) &&
            isOne(instruction.right)) ||
           (instruction.right.slot == counter && isName(instruction.right) &&
            isOne(instruction.left));
}

// An object serves one run, in a fixed order: findLoop sets header, counter, bound and body,
// counterStartsAtZero fills constants, and fills then reads them all for each array. Bound and
// body point into the caller's instructions, which must outlive the object.
class FillingLoop {
public:
    FillingLoop(std::span<const FlowBlock> blocks, const std::vector<int>& lengths)
        : blocks(blocks), lengths(lengths), filled(lengths.size(), false) {}

    std::vector<bool> run() {
        // The order matters, since counterStartsAtZero needs the header and counter that findLoop
        // sets. If either fails, every entry stays false.
        if (findLoop() && counterStartsAtZero()) {
            for (std::uint32_t slot = 0; slot < lengths.size(); ++slot) {
                // Lengths are indexed by slot, and a slot that is no array has length 0.
                filled[slot] = lengths[slot] > 0 && fills(slot);
            }
        }
        return filled;
    }

private:
    // The prefix is every block before the first that transfers control;
    // that block is the loop's test, and the body runs from the test's jump
    // to the jump back, with no other transfer between.
    bool findLoop() {
        for (header = 0; header < blocks.size(); ++header) {
            bool transfers = false;
            for (const StructuredInstruction& instruction : blocks[header].instructions) {
                transfers = transfers || isTransfer(instruction.form);
            }
            if (transfers) {
                break;
            }
        }
        // A function without any transfer leaves header one past the last block, so this is tested
        // before readTest indexes it.
        if (header == blocks.size() || !readTest()) {
            return false;
        }
        // The first two instructions are the comparison and its jump, which readTest has matched,
        // so the body begins at the third.
        std::span<const StructuredInstruction> rest = blocks[header].instructions.subspan(2);
        for (std::size_t b = header; b < blocks.size(); ++b) {
            for (const StructuredInstruction& instruction : rest) {
                // The jump back is itself a transfer, so it must be recognized before the general
                // test below. Any other transfer, such as a second conditional jump, could skip a
                // store or leave early.
                if (instruction.form == IRForm::Jump &&
                    instruction.target == blocks[header].number) {
                    return true;
                }
                if (isTransfer(instruction.form)) {
                    return false;
                }
                body.push_back(&instruction);
            }
            if (b + 1 < blocks.size()) {
                rest = blocks[b + 1].instructions;
            }
        }
        return false;
    }

    // `t = counter >= bound` and `if t goto` open the loop's first block.
    bool readTest() {
        const std::span<const StructuredInstruction> test = blocks[header].instructions;
        if (test.size() < 2) {
            return false;
        }
        const StructuredInstruction& comparison = test[0];
        const StructuredInstruction& jump = test[1];
        // For t = i >= 10 followed by if t goto B4, the counter is i and the bound is 10. The jump
        // must test that same t, and t must not be i, or the comparison would overwrite the
        // counter.
        if (comparison.form != IRForm::BinaryOperation || comparison.op != ">=" ||
            !isName(comparison.left) || !isName(comparison.destination) ||
            jump.form != IRForm::ConditionalJump || !isName(jump.left) ||
            jump.left.slot != comparison.destination.slot ||
            comparison.destination.slot == comparison.left.slot) {
            return false;
        }
        counter = *comparison.left.slot;
        bound = &comparison.right;
        return true;
    }

    // The integer literals the prefix leaves in names.
    bool counterStartsAtZero() {
        for (std::size_t b = 0; b < header; ++b) {
            for (const StructuredInstruction& instruction : blocks[b].instructions) {
                noteConstant(instruction);
            }
        }
        // A counter whose last prefix write was not a literal has no entry and fails, as does one
        // left at 5.
        const auto found = constants.find(counter);
        return found != constants.end() && found->second == 0;
    }

    void noteConstant(const StructuredInstruction& instruction) {
        if (!isName(instruction.destination)) {
            return;
        }
        const std::uint32_t slot = *instruction.destination.slot;
        const std::optional<std::int64_t> value =
            instruction.form == IRForm::Copy ? integerLiteralValue(instruction.left) : std::nullopt;
        // A later write of an unknown value must drop the old constant: after i = 0 and i = x,
        // nothing is known of i.
        if (value) {
            constants[slot] = *value;
        } else {
            constants.erase(slot);
        }
    }

    // The bound's value on entry, which the loop must not change.
    std::optional<std::int64_t> boundValue() const {
        if (const auto literal = integerLiteralValue(*bound)) {
            return literal;
        }
        if (!isName(*bound) || *bound->slot == counter) {
            return std::nullopt;
        }
        for (const StructuredInstruction* instruction : body) {
            if (writes(*instruction, *bound->slot)) {
                return std::nullopt;
            }
        }
        const auto found = constants.find(*bound->slot);
        return found == constants.end() ? std::nullopt : std::optional(found->second);
    }

    bool fills(std::uint32_t array) const {
        // The lengths must be equal. With int a[10] and bound 10 the counter takes 0 to 9, while
        // bound 8 would leave a[8] and a[9] unwritten. An unknown bound is an empty optional,
        // which equals no length.
        if (boundValue() != lengths[array] || mentions(blocks[header].instructions[0], array)) {
            return false;
        }
        for (std::size_t b = 0; b < header; ++b) {
            for (const StructuredInstruction& instruction : blocks[b].instructions) {
                // Even a read before the loop disqualifies the array, since it would see elements
                // not yet written.
                if (mentions(instruction, array)) {
                    return false;
                }
            }
        }
        return bodyFills(array);
    }

    // Every mention of the array in the body is a store at the counter
    // before the counter's one write, which adds 1 to it.
    bool bodyFills(std::uint32_t array) const {
        bool stored = false;
        bool counted = false;
        // Whether each name written so far in this pass holds counter + 1. This lets t = i + 1
        // followed by i = t count as the increment.
        std::unordered_map<std::uint32_t, bool> incremented;
        for (const StructuredInstruction* instruction : body) {
            if (mentions(*instruction, array)) {
                // A store after the increment would miss element 0: with i starting at 0, it would
                // first write a[1].
                if (counted || !storesAtCounter(*instruction, array)) {
                    return false;
                }
                stored = true;
            }
            if (writes(*instruction, counter)) {
                // The lookup yields false for a name the body has not yet written, so a value from
                // before the loop or from an earlier pass is not taken for the increment.
                if (counted || !(isIncrement(*instruction, counter) ||
                                 (instruction->form == IRForm::Copy && isName(instruction->left) &&
                                  incremented[*instruction->left.slot]))) {
                    return false;
                }
                counted = true;
            } else if (isName(instruction->destination)) {
                // Each write replaces the earlier answer, so t = i + 1 followed by t = 5 no longer
                // counts.
                incremented[*instruction->destination.slot] = isIncrement(*instruction, counter);
            }
        }
        return stored && counted;
    }

    // The stored value may not read the array either: in a[i] = a[j], element j may still be
    // unwritten.
    bool storesAtCounter(const StructuredInstruction& instruction, std::uint32_t array) const {
        const IROperand& element = instruction.destination;
        return instruction.form == IRForm::ElementStore &&
               element.kind == IROperandKind::Element && element.slot == array &&
               isName(element.indexOperand()) && element.index.slot == counter &&
               !mentions(instruction.left, array) && !mentions(instruction.right, array);
    }

    std::span<const FlowBlock> blocks;
    const std::vector<int>& lengths;
    std::vector<bool> filled;
    // The position in `blocks`, which is not the block's number that jumps name.
    std::size_t header = 0;
    std::uint32_t counter = 0;
    const IROperand* bound = nullptr;
    std::vector<const StructuredInstruction*> body;
    std::unordered_map<std::uint32_t, std::int64_t> constants;
};

} // namespace

// The result is indexed by slot like arrayLengths, and false means only that the filling was not
// proved.
std::vector<bool> arraysFilledFirst(std::span<const FlowBlock> blocks,
                                    const std::vector<int>& arrayLengths) {
    return FillingLoop(blocks, arrayLengths).run();
}
