// Strength reduction of induction variables: in a loop that changes an
// integer k only by k = k + c (or - c), once, with literal c, a product
// d = k * n of an invariant n becomes a read of a new name r, set to k * n
// before the loop and moved on by c * n right after k is. Then r equals
// k * n wherever the loop reads k, on every path: only that one write
// changes k, and r changes right after it. Integers wrap, so this holds
// even where the products overflow. A sum d + x of the product and an
// invariant, if it is the product's only reader, is taken into r as well.
//
// Where it pays: the product must run exactly when the step does, in the
// step's block with no jump between them, so the loop adds no work on a
// path that did not multiply.
#include "optimizer/loops.h"
#include "optimizer/newCode.h"
#include "optimizer/operands.h"
#include "optimizer/passes.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace Optimizer {
namespace {

bool isName(const IROperand& operand) { return operand.kind == IROperandKind::Name; }

bool isNamed(const IROperand& operand, NameNumber name) {
    return isName(operand) && numberOf(operand) == name;
}

// k + c, c + k or k - c, with c an integer literal: the step c, negated for
// a subtraction, of k.
std::optional<std::int64_t> stepOf(const StructuredInstruction& code, NameNumber k) {
    if (code.form != IRForm::BinaryOperation) {
        return std::nullopt;
    }
    if (code.op == "+" && isNamed(code.right, k)) {
        return integerLiteralValue(code.left);
    }
    if ((code.op != "+" && code.op != "-") || !isNamed(code.left, k)) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> c = integerLiteralValue(code.right);
    if (c && code.op == "-") {
        return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(*c));
    }
    return c;
}

struct Place {
    std::size_t block;
    std::size_t index;
};

// The one write of k in the loop and the instruction that adds its step:
// the write itself (k = k + c) or the one before it in its block that
// computes what it copies (t = k + c, ..., k = t).
struct Step {
    NameNumber k = 0;
    Place write;
    const StructuredInstruction* addition = nullptr;
    std::int64_t by = 0;
};

// What one product becomes: its invariant factor, and the sum that takes
// its place, if any.
struct Product {
    Place at;
    IROperand invariant;
    std::optional<Place> sum;
};

class InductionVariables {
public:
    explicit InductionVariables(Function& function)
        : function(function),
          writes(function.nameCount, 0),
          reads(function.nameCount, 0),
          integer(function.nameCount, false),
          loopWrites(function.nameCount, 0),
          positions(function) {
        for (const Block& block : function.blocks) {
            for (const Instruction& instruction : block.instructions) {
                countNames(instruction.code);
            }
        }
        nextNumber = static_cast<int>(blockNumberBound(function));
    }

    bool run() {
        std::vector<Loop> loops = findLoops(function);
        bool changed = false;
        for (std::size_t i = 0; i < loops.size(); ++i) {
            if (const int preheader = reduce(loops[i])) {
                includeInEnclosingLoops(loops, i, preheader);
                changed = true;
            }
        }
        return changed;
    }

private:
    void countNames(const StructuredInstruction& code) {
        forEachNameRead(code, [&](NameNumber name) { ++reads[name]; });
        const IROperand* name = writtenName(code);
        if (!name) {
            return;
        }
        ++writes[numberOf(*name)];
        // A name has one type: a write of an integer literal, or an int
        // parameter, shows it is an integer.
        if ((code.form == IRForm::Copy && code.left.kind == IROperandKind::Integer) ||
            (code.form == IRForm::IntegerParameter && code.type == "int")) {
            integer[numberOf(*name)] = true;
        }
    }

    // Reduces the loop's products; the preheader's number, or 0.
    int reduce(const Loop& loop) {
        const std::vector<std::size_t> blocks = positions.of(loop.body);
        countLoopWrites(blocks);
        std::vector<Instruction> before;
        for (const std::size_t b : blocks) {
            // Each reduction adds an instruction after the step: the block is
            // walked again until none is left.
            while (const std::optional<Step> step = findStep(b)) {
                if (!reduceOne(*step, before)) {
                    break;
                }
            }
            removeMarked(function.blocks[b]);
        }
        if (before.empty()) {
            return 0;
        }
        return placeInPreheader(function, positions, loop, std::move(before), nextNumber);
    }

    // Clears only the counts the last loop set: a loop's cost stays its
    // own size. The blocks come in the function's order.
    void countLoopWrites(const std::vector<std::size_t>& blocks) {
        for (const NameNumber name : counted) {
            loopWrites[name] = 0;
        }
        counted.clear();
        for (const std::size_t b : blocks) {
            for (const Instruction& instruction : function.blocks[b].instructions) {
                if (const IROperand* name = writtenName(instruction.code)) {
                    ++loopWrites[numberOf(*name)];
                    counted.push_back(numberOf(*name));
                }
            }
        }
    }

    bool isInvariant(const IROperand& operand) const {
        return integerLiteralValue(operand) || (isName(operand) && loopWrites[numberOf(operand)] == 0);
    }

    // The first step in the block with a product to reduce.
    std::optional<Step> findStep(std::size_t b) {
        const std::vector<Instruction>& instructions = function.blocks[b].instructions;
        for (std::size_t i = 0; i < instructions.size(); ++i) {
            if (std::optional<Step> step = stepAt({b, i}); step && findProduct(*step)) {
                return step;
            }
        }
        return std::nullopt;
    }

    std::optional<Step> stepAt(Place place) const {
        const std::vector<Instruction>& instructions = function.blocks[place.block].instructions;
        const StructuredInstruction& code = instructions[place.index].code;
        const IROperand* written = writtenName(code);
        if (!written || loopWrites[numberOf(*written)] != 1 || !integer[numberOf(*written)]) {
            return std::nullopt;
        }
        const NameNumber k = numberOf(*written);
        if (const std::optional<std::int64_t> by = stepOf(code, k)) {
            return Step{k, place, &code, *by};
        }
        if (code.form != IRForm::Copy || !isName(code.left) || writes[numberOf(code.left)] != 1) {
            return std::nullopt;
        }
        for (std::size_t i = place.index; i-- > 0;) {
            const StructuredInstruction& earlier = instructions[i].code;
            const IROperand* name = writtenName(earlier);
            if (name && numberOf(*name) == numberOf(code.left)) {
                const std::optional<std::int64_t> by = stepOf(earlier, k);
                return by ? std::optional<Step>(Step{k, place, &earlier, *by}) : std::nullopt;
            }
        }
        return std::nullopt;
    }

    // A product of k and an invariant in the step's block, with no jump
    // between the two.
    std::optional<Product> findProduct(const Step& step) const {
        const std::vector<Instruction>& instructions =
            function.blocks[step.write.block].instructions;
        for (std::size_t i = unjumpedFrom(step.write); i < instructions.size(); ++i) {
            if (i != step.write.index && isJump(instructions[i].code.form)) {
                break;
            }
            const StructuredInstruction& code = instructions[i].code;
            if (instructions[i].removed || code.form != IRForm::BinaryOperation || code.op != "*" ||
                code.destination.kind != IROperandKind::Name) {
                continue;
            }
            const bool leftK = isNamed(code.left, step.k);
            const IROperand& other = leftK ? code.right : code.left;
            if ((leftK || isNamed(code.right, step.k)) && !isNamed(other, step.k) &&
                isInvariant(other) && stepFits(step, other)) {
                const Place at{step.write.block, i};
                return Product{at, other, sumOf(step, at)};
            }
        }
        return std::nullopt;
    }

    // The first instruction of the block with no jump between it and `place`.
    std::size_t unjumpedFrom(Place place) const {
        const std::vector<Instruction>& instructions = function.blocks[place.block].instructions;
        std::size_t first = place.index;
        while (first > 0 && !isJump(instructions[first - 1].code.form)) {
            --first;
        }
        return first;
    }

    // A literal invariant's step c * n must be a literal the back end takes.
    static bool stepFits(const Step& step, const IROperand& invariant) {
        const std::optional<std::int64_t> n = integerLiteralValue(invariant);
        if (!n) {
            return true;
        }
        const std::int64_t by = stepTimes(step.by, *n);
        return by >= std::numeric_limits<std::int32_t>::min() &&
               by <= std::numeric_limits<std::int32_t>::max();
    }

    static std::int64_t stepTimes(std::int64_t by, std::int64_t n) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(by) *
                                         static_cast<std::uint64_t>(n));
    }

    // d + x with x invariant, where d is the product's temporary and this
    // its only read, in the same stretch of the block without jumps.
    std::optional<Place> sumOf(const Step& step, Place product) const {
        const std::vector<Instruction>& instructions = function.blocks[product.block].instructions;
        const IROperand& d = instructions[product.index].code.destination;
        if (writes[numberOf(d)] != 1 || reads[numberOf(d)] != 1) {
            return std::nullopt;
        }
        for (std::size_t i = product.index + 1; i < instructions.size(); ++i) {
            const StructuredInstruction& code = instructions[i].code;
            if (isJump(code.form) && i > step.write.index) {
                break;
            }
            if (code.form == IRForm::BinaryOperation && code.op == "+" &&
                code.destination.kind == IROperandKind::Name) {
                const bool leftD = isNamed(code.left, numberOf(d));
                const IROperand& other = leftD ? code.right : code.left;
                if ((leftD || isNamed(code.right, numberOf(d))) && isInvariant(other) &&
                    !isNamed(other, step.k)) {
                    return Place{product.block, i};
                }
            }
            if (isJump(code.form)) {
                break;
            }
        }
        return std::nullopt;
    }

    // Reduces the step's first product; false if it has none.
    bool reduceOne(const Step& step, std::vector<Instruction>& before) {
        const std::optional<Product> product = findProduct(step);
        if (!product) {
            return false;
        }
        std::vector<Instruction>& instructions = function.blocks[step.write.block].instructions;
        const StructuredInstruction multiplication = instructions[product->at.index].code;
        StructuredInstruction next = *step.addition;
        const IROperand r = freshName(multiplication.destination.valueType);
        // Before the loop: r = k * n, and r = r + x for a sum, which reads r
        // in its place; the product, read by nothing else, goes.
        StructuredInstruction start = multiplication;
        start.destination = r;
        before.push_back({start, false, false});
        if (product->sum) {
            StructuredInstruction& sum = instructions[product->sum->index].code;
            StructuredInstruction plus = sum;
            replaceRead(plus, numberOf(multiplication.destination), r);
            plus.destination = r;
            before.push_back({plus, false, false});
            turnIntoCopy(sum, r);
            instructions[product->at.index].removed = true;
        } else {
            turnIntoCopy(instructions[product->at.index].code, r);
        }
        // After the step: r = r + c * n.
        next.destination = r;
        next.op = "+";
        next.operatorRow = Operators::findBinary("+");
        next.left = r;
        next.right = stepAmount(step, product->invariant, multiplication, before);
        instructions.insert(instructions.begin() + static_cast<std::ptrdiff_t>(step.write.index + 1),
                            Instruction{next, false, false});
        return true;
    }

    static void replaceRead(StructuredInstruction& code, NameNumber name, const IROperand& by) {
        forEachValueRead(code, [&](IROperand& operand) {
            if (isNamed(operand, name)) {
                operand = by;
            }
        });
    }

    // c * n: a literal, n itself for c = 1, or a new name set before the loop.
    IROperand stepAmount(const Step& step, const IROperand& invariant,
                         const StructuredInstruction& multiplication,
                         std::vector<Instruction>& before) {
        if (const std::optional<std::int64_t> n = integerLiteralValue(invariant)) {
            return literalOperand(function.texts, IROperandKind::Integer, std::to_string(stepTimes(step.by, *n)));
        }
        if (step.by == 1) {
            return invariant;
        }
        StructuredInstruction amount = multiplication;
        amount.destination = freshName(multiplication.destination.valueType);
        amount.left = invariant;
        amount.right = literalOperand(function.texts, IROperandKind::Integer, std::to_string(step.by));
        before.push_back({amount, false, false});
        return amount.destination;
    }

    // A name the function does not use yet, numbered after the others.
    IROperand freshName(IRValueType type) {
        IROperand name = nameOperand(function.texts, unusedNames.next(), type);
        name.slot = static_cast<NameNumber>(function.nameCount++);
        writes.push_back(2);
        reads.push_back(2);
        integer.push_back(true);
        loopWrites.push_back(1);
        counted.push_back(*name.slot);
        return name;
    }

    Function& function;
    // By name number, over the function, and over the loop at hand.
    std::vector<std::size_t> writes;
    std::vector<std::size_t> reads;
    std::vector<bool> integer;
    std::vector<std::size_t> loopWrites;
    // The names whose loopWrites entry the loop at hand set.
    std::vector<NameNumber> counted;
    BlockPositions positions;
    FreshNames unusedNames{function, "_iv"};
    int nextNumber = 1;
};

} // namespace

bool reduceInductionVariables(Function& function) {
    if (function.blocks.size() < 2 || !jumpsBack(function)) {
        return false;
    }
    return InductionVariables(function).run();
}

} // namespace Optimizer
