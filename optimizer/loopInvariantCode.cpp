// Loop-invariant code motion: a computation inside a loop whose operands do
// not change in it moves to the loop's preheader and runs once.
//
// Loops are the natural loops of back edges (a jump or fall-through to a
// block that dominates its source). Only what is safe to run once, earlier,
// and even when the loop runs zero times moves: arithmetic, comparisons,
// logic and non-string conversions that cannot trap (no element reads, no
// division but by a literal other than 0 and -1), nothing that makes a
// string (strings compare by identity: a hoisted join would give every
// iteration the same string), and only into a compiler temporary `_t<n>`
// that the function writes once, so no read anywhere sees another value.
//
// Where it pays: only what runs on every iteration moves. Its block must
// dominate every back edge's source, and no jump to a block of the loop may
// come before it in its block; what runs on a path the loop may skip stays,
// so a rarely used value does not hold a register through the whole loop.
#include "optimizer/loops.h"
#include "optimizer/operands.h"
#include "optimizer/passes.h"

#include <algorithm>
#include <vector>

namespace Optimizer {
namespace {

bool isTemporary(const IROperand& operand) {
    const std::string_view name = operand.text;
    return name.size() > 2 && name.starts_with("_t") &&
           name.find_first_not_of("0123456789", 2) == std::string_view::npos;
}

bool isNumberLiteral(const IROperand& operand) {
    return operand.kind == IROperandKind::Integer || operand.kind == IROperandKind::Double;
}

// Whether running the instruction once, earlier, or when the loop would not
// have run it at all, gives what running it each time gives.
bool isMovableOperation(const StructuredInstruction& code) {
    if (hasEffect(code)) {
        return false;
    }
    switch (code.form) {
    case IRForm::BinaryOperation:
        // "+" joins strings unless an operand is a number.
        if (code.op == "+" && !isNumberLiteral(code.left) && !isNumberLiteral(code.right)) {
            return false;
        }
        return code.op != "/" || code.right.kind != IROperandKind::Integer ||
               code.right.text.find_first_not_of("+-1") != std::string::npos;
    case IRForm::UnaryOperation:
    case IRForm::IntegerToDouble:
        return true;
    case IRForm::Conversion:
        return code.conversionRow->code == Operators::ConversionCode::Copy;
    case IRForm::Copy:
        return code.left.kind != IROperandKind::String;
    default:
        return false;
    }
}

class LoopMotion {
public:
    explicit LoopMotion(Function& function)
        : function(function), positions(function), loopWrites(function.nameCount, 0),
          hoisted(function.nameCount, false) {
        writes.assign(function.nameCount, 0);
        for (const Block& block : function.blocks) {
            for (const Instruction& instruction : block.instructions) {
                if (const IROperand* name = writtenName(instruction.code)) {
                    ++writes[numberOf(*name)];
                }
            }
            nextNumber = std::max(nextNumber, block.number + 1);
        }
    }

    bool run() {
        std::vector<Loop> loops = findLoops(function);
        bool changed = false;
        for (std::size_t i = 0; i < loops.size(); ++i) {
            const int preheader = hoist(loops[i]);
            if (preheader == 0) {
                continue;
            }
            changed = true;
            includeInEnclosingLoops(loops, i, preheader);
        }
        return changed;
    }

private:
    struct Place {
        std::size_t block;
        std::size_t index;
    };

    // Moves the loop's invariants to its preheader; the preheader's number,
    // or 0 if nothing moved.
    int hoist(const Loop& loop) {
        const std::vector<std::size_t> blocks = positions.of(loop.body);
        const std::vector<Place> invariants = findInvariants(loop, blocks);
        if (invariants.empty()) {
            return 0;
        }
        std::vector<Instruction> moved;
        for (const Place& place : invariants) {
            Instruction& instruction = function.blocks[place.block].instructions[place.index];
            moved.push_back({instruction.code, false, false});
            instruction.removed = true;
        }
        for (const std::size_t b : blocks) {
            removeMarked(function.blocks[b]);
        }
        return placeInPreheader(function, positions, loop, std::move(moved), nextNumber);
    }

    // The movable instructions in the order they may run: each after those
    // that compute its operands.
    // The loop's blocks come in the function's order.
    std::vector<Place> findInvariants(const Loop& loop, const std::vector<std::size_t>& blocks) {
        countLoopWrites(blocks);
        std::vector<Place> invariants;
        for (bool found = true; found;) {
            found = false;
            for (const std::size_t b : blocks) {
                const Block& block = function.blocks[b];
                if (!has(loop.everyIteration, block.number)) {
                    continue;
                }
                for (std::size_t i = 0; i < block.instructions.size(); ++i) {
                    const StructuredInstruction& code = block.instructions[i].code;
                    if (isJump(code.form) && has(loop.body, code.target)) {
                        break;
                    }
                    const IROperand* name = writtenName(code);
                    if (!name || hoisted[numberOf(*name)] || !isMovable(code, *name) ||
                        !operandsInvariant(code)) {
                        continue;
                    }
                    hoisted[numberOf(*name)] = true;
                    touched.push_back(numberOf(*name));
                    invariants.push_back({b, i});
                    found = true;
                }
            }
        }
        return invariants;
    }

    bool isMovable(const StructuredInstruction& code, const IROperand& name) const {
        return isTemporary(name) && writes[numberOf(name)] == 1 && isMovableOperation(code);
    }

    // Counts the writes in the loop's blocks, after clearing the counts and
    // marks the last loop left: clearing only those keeps a loop's cost to
    // its own size.
    void countLoopWrites(const std::vector<std::size_t>& blocks) {
        for (const NameNumber name : touched) {
            loopWrites[name] = 0;
            hoisted[name] = false;
        }
        touched.clear();
        for (const std::size_t b : blocks) {
            for (const Instruction& instruction : function.blocks[b].instructions) {
                if (const IROperand* name = writtenName(instruction.code)) {
                    ++loopWrites[numberOf(*name)];
                    touched.push_back(numberOf(*name));
                }
            }
        }
    }

    bool operandsInvariant(const StructuredInstruction& code) const {
        bool invariant = true;
        forEachNameRead(code, [&](NameNumber name) {
            invariant = invariant && (loopWrites[name] == 0 || hoisted[name]);
        });
        return invariant;
    }

    Function& function;
    BlockPositions positions;
    // By name number: how many instructions of the function write it, and
    // of the loop at hand, and whether it has been moved out of that loop.
    std::vector<std::size_t> writes;
    std::vector<std::size_t> loopWrites;
    std::vector<bool> hoisted;
    // The names whose loopWrites or hoisted entry the loop at hand set.
    std::vector<NameNumber> touched;
    int nextNumber = 1;
};

} // namespace

bool hoistLoopInvariants(Function& function) {
    if (function.blocks.size() < 2 || !jumpsBack(function)) {
        return false;
    }
    return LoopMotion(function).run();
}

} // namespace Optimizer
