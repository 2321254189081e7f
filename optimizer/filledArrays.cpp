// The filling-loop proof behind the arrays the back end leaves uncleared
// (see filledArrays.h). Only the function's first loop is looked at: the
// one that the straight run of blocks from the entry falls into.
#include "optimizer/filledArrays.h"

#include "optimizer/modelRefs.h"

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>

namespace Optimizer {
namespace {

// An element counts as a mention of its array and also of a name used as its index, so a[i]
// mentions both a and i.
bool mentions(const IRRef& operand, std::uint32_t name) {
    if (nameOf(operand) == name) {
        return true;
    }
    return operand.kind == IRRefKind::Element && mentions(indexOf(operand), name);
}

// The result is searched as well as the operands, so a write of the name counts as a mention just
// as a read does.
bool mentions(const IRInstruction& instruction, std::uint32_t name) {
    return mentions(instruction.result, name) || mentions(instruction.left, name) ||
           mentions(instruction.right, name);
}

bool writes(const IRInstruction& instruction, std::uint32_t name) {
    return isNamed(instruction.result, name);
}

bool isName(const IRRef& operand) { return operand.kind == IRRefKind::Name; }

bool isTransfer(IROperation operation) {
    return operation == IROperation::Jump || operation == IROperation::ConditionalJump ||
           operation == IROperation::Return;
}

// An operand with no integer value gives an empty optional, which compares unequal to 1.
bool isOne(const IRRef& operand) { return integerValue(operand) == 1; }

// `instruction` computes counter + 1.
bool isIncrement(const IRInstruction& instruction, std::uint32_t counter) {
    if (instruction.operation != IROperation::Add) {
        return false;
    }
    return (isNamed(instruction.left, counter) && isOne(instruction.right)) ||
           (isNamed(instruction.right, counter) && isOne(instruction.left));
}

// Recognizes one loop and holds what was learnt about it. findLoop sets header, counter, bound and
// body, then counterStartsAtZero fills constants; fills and markStores rely on all of these.
// Neither body nor constants is reset, so an object serves for a single run.
class FillingLoop {
public:
    FillingLoop(IRFunction& function, const std::vector<int>& lengths)
        : function(function), blocks(function.getBlocks()), lengths(lengths) {}

    void run() {
        if (!findLoop() || !counterStartsAtZero()) {
            return;
        }
        // One loop may fill several arrays, so each is judged by itself; a length of 0 stands for
        // a scalar and is passed over.
        for (std::uint32_t name = 0; name < lengths.size(); ++name) {
            if (lengths[name] > 0 && fills(name)) {
                markStores(name);
            }
        }
    }

private:
    // Where an instruction of the body is, to mark it.
    struct Place {
        std::size_t block = 0;
        std::size_t at = 0;
    };

    const IRInstruction& instructionAt(const Place& place) const {
        return blocks[place.block].getInstructions()[place.at];
    }

    // The prefix is every block before the first that transfers control;
    // that block is the loop's test, and the body runs from the test's jump
    // to the jump back, with no other transfer between.
    bool findLoop() {
        // The counter of this search is the member itself: on leaving, it is the index of the
        // first block that transfers control, or blocks.size() if none does.
        for (header = 0; header < blocks.size(); ++header) {
            bool transfers = false;
            for (const IRInstruction& instruction : blocks[header].getInstructions()) {
                transfers = transfers || isTransfer(instruction.operation);
            }
            if (transfers) {
                break;
            }
        }
        if (header == blocks.size() || !readTest()) {
            return false;
        }
        // The first two instructions of the header are the test that readTest matched; whatever
        // follows them in that block already belongs to the body. Later blocks are read from 0.
        std::size_t from = 2;
        for (std::size_t b = header; b < blocks.size(); ++b) {
            const std::vector<IRInstruction>& instructions = blocks[b].getInstructions();
            for (std::size_t at = from; at < instructions.size(); ++at) {
                const IRInstruction& instruction = instructions[at];
                // Jumps name a block by its number, which need not be its index in blocks, hence
                // getNumber().
                if (instruction.operation == IROperation::Jump &&
                    instruction.target == blocks[header].getNumber()) {
                    return true;
                }
                // A branch, an inner loop or a return would mean that some body instruction might
                // not run exactly once per round, and the proof counts on that.
                if (isTransfer(instruction.operation)) {
                    return false;
                }
                body.push_back({b, at});
            }
            from = 0;
        }
        return false;
    }

    // `t = counter >= bound` and `if t goto` open the loop's first block.
    bool readTest() {
        const std::vector<IRInstruction>& test = blocks[header].getInstructions();
        if (test.size() < 2) {
            return false;
        }
        const IRInstruction& comparison = test[0];
        const IRInstruction& jump = test[1];
        // The jump must test the very result just compared, and that result must not be the
        // counter, or the test itself would overwrite the counter.
        if (comparison.operation != IROperation::GreaterEqual || !isName(comparison.left) ||
            !isName(comparison.result) || jump.operation != IROperation::ConditionalJump ||
            !isNamed(jump.left, comparison.result.number) ||
            comparison.result.number == comparison.left.number) {
            return false;
        }
        counter = comparison.left.number;
        bound = &comparison.right;
        return true;
    }

    // The integer literals the prefix leaves in names.
    bool counterStartsAtZero() {
        // The prefix runs straight through, so walking it in order leaves the last value written
        // to each name. A counter with no known value fails just as one that starts at 1 does.
        for (std::size_t b = 0; b < header; ++b) {
            for (const IRInstruction& instruction : blocks[b].getInstructions()) {
                noteConstant(instruction);
            }
        }
        const auto found = constants.find(counter);
        return found != constants.end() && found->second == 0;
    }

    // A later write replaces or forgets an earlier value: after i = 0 and then i = n, nothing is
    // known of i.
    void noteConstant(const IRInstruction& instruction) {
        if (!isName(instruction.result)) {
            return;
        }
        const std::uint32_t name = instruction.result.number;
        const std::optional<std::int64_t> value =
            instruction.operation == IROperation::Copy ? integerValue(instruction.left)
                                                       : std::nullopt;
        if (value) {
            constants[name] = *value;
        } else {
            constants.erase(name);
        }
    }

    // The bound's value on entry, which the loop must not change.
    std::optional<std::int64_t> boundValue() const {
        if (const auto literal = integerValue(*bound)) {
            return literal;
        }
        // A counter compared with itself gives no fixed bound, since the body changes it.
        if (!isName(*bound) || bound->number == counter) {
            return std::nullopt;
        }
        for (const Place& place : body) {
            if (writes(instructionAt(place), bound->number)) {
                return std::nullopt;
            }
        }
        // The constants describe loop entry; they can stand for the bound during the loop because
        // the body was just found not to write it.
        const auto found = constants.find(bound->number);
        return found == constants.end() ? std::nullopt : std::optional(found->second);
    }

    bool fills(std::uint32_t array) const {
        // The bound must equal the length exactly: for length 10, a bound of 10 runs the counter
        // from 0 to 9, while 9 would leave the last element unwritten. An unknown bound is an
        // empty optional and equals no length.
        if (boundValue() != lengths[array] ||
            mentions(blocks[header].getInstructions()[0], array)) {
            return false;
        }
        // Even a store before the loop disqualifies the array, since the marked stores have to be
        // the first to touch it.
        for (std::size_t b = 0; b < header; ++b) {
            for (const IRInstruction& instruction : blocks[b].getInstructions()) {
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
        // Names that hold counter + 1 at this point of the body, so that t = i + 1 followed by i =
        // t is accepted like i = i + 1. Each new write of a name judges it afresh.
        std::unordered_map<std::uint32_t, bool> incremented;
        for (const Place& place : body) {
            const IRInstruction& instruction = instructionAt(place);
            if (mentions(instruction, array)) {
                // Once the counter has moved, a store at it would hit elements 1, 2 and so on, and
                // leave element 0 unwritten.
                if (counted || !storesAtCounter(instruction, array)) {
                    return false;
                }
                stored = true;
            }
            if (writes(instruction, counter)) {
                // A second write is refused even if it adds 1 again: a step of 2 would skip every
                // other element. A name not yet seen in the body reads as false from the map.
                if (counted || !(isIncrement(instruction, counter) ||
                                 (instruction.operation == IROperation::Copy &&
                                  isName(instruction.left) &&
                                  incremented[instruction.left.number]))) {
                    return false;
                }
                counted = true;
            } else if (isName(instruction.result)) {
                incremented[instruction.result.number] = isIncrement(instruction, counter);
            }
        }
        // Without the increment, the stores would stay at element 0.
        return stored && counted;
    }

    // The operands may not mention the array either: a[i] = a[j] would read an element that may
    // not have been stored yet.
    bool storesAtCounter(const IRInstruction& instruction, std::uint32_t array) const {
        const IRRef& element = instruction.result;
        return instruction.operation == IROperation::ElementStore &&
               element.kind == IRRefKind::Element && element.number == array &&
               element.indexKind == IRRefKind::Name && element.index == counter &&
               !mentions(instruction.left, array) && !mentions(instruction.right, array);
    }

    // Call it after fills has accepted the array: then any body instruction that mentions it is a
    // store whose result is the element. Setting the flag moves no instruction, so the places in
    // body and the bound pointer stay good for the next array.
    void markStores(std::uint32_t array) {
        for (const Place& place : body) {
            IRInstruction& instruction =
                function.blocksToMark()[place.block].instructionsToMark()[place.at];
            if (mentions(instruction, array)) {
                instruction.result.fillsArray = true;
            }
        }
    }

    IRFunction& function;
    const std::vector<IRBasicBlock>& blocks;
    const std::vector<int>& lengths;
    // An index into blocks, not a block number.
    std::size_t header = 0;
    std::uint32_t counter = 0;
    // Points into the header's comparison instruction, so it depends on the function's
    // instructions staying where they are.
    const IRRef* bound = nullptr;
    std::vector<Place> body;
    // By name number: the integer literals known on loop entry, not inside the loop.
    std::unordered_map<std::uint32_t, std::int64_t> constants;
};

} // namespace

void markFillingStores(IRFunction& function, const std::vector<int>& arrayLengths) {
    FillingLoop(function, arrayLengths).run();
}

} // namespace Optimizer
