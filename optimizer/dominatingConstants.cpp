// Constants across blocks: a name whose every write copies one literal holds
// that literal wherever one of those writes has certainly run before. Each
// such read is replaced by the literal, and the block-local folding goes on
// from there.
//
// Locals start at zero, so a read that some path reaches before any write
// sees 0, not the literal: a read is replaced only where a write dominates
// it, earlier in the read's own block or in a block every path to the read's
// block runs through, before any jump that block could leave by. A parameter
// is written by its param instruction, so it never qualifies.
#include "optimizer/loops.h"
#include "optimizer/operands.h"
#include "optimizer/passes.h"

#include <vector>

namespace Optimizer {
namespace {

// Beyond this many writes a name is left alone, so a read costs a few
// dominance tests at most.
constexpr std::size_t MOST_WRITES = 8;

struct Place {
    std::size_t block;
    std::size_t index;
};

struct NameWrites {
    // Whether every write so far copies `literal`, one write at each place.
    bool constant = true;
    IROperand literal;
    std::vector<Place> places;
};

// Strings are left out: they compare by identity, and one literal read in
// two places need not be one string.
bool isPropagatedLiteral(const IROperand& operand) {
    switch (operand.kind) {
    case IROperandKind::Integer:
    case IROperandKind::Double:
    case IROperandKind::True:
    case IROperandKind::False:
        return true;
    default:
        return false;
    }
}

bool sameLiteral(const IROperand& a, const IROperand& b) {
    return a.kind == b.kind && a.text == b.text;
}

void noteWrite(NameWrites& writes, const StructuredInstruction& code, Place place) {
    if (!writes.constant) {
        return;
    }
    const bool copiesLiteral = code.form == IRForm::Copy && isPropagatedLiteral(code.left);
    if (!copiesLiteral || writes.places.size() == MOST_WRITES ||
        (!writes.places.empty() && !sameLiteral(writes.literal, code.left))) {
        writes.constant = false;
        return;
    }
    if (writes.places.empty()) {
        writes.literal = code.left;
    }
    writes.places.push_back(place);
}

class DominatingConstants {
public:
    explicit DominatingConstants(Function& function)
        : function(function), writes(function.nameCount) {
        for (std::size_t b = 0; b < function.blocks.size(); ++b) {
            const std::vector<Instruction>& instructions = function.blocks[b].instructions;
            firstJump.push_back(instructions.size());
            for (std::size_t i = 0; i < instructions.size(); ++i) {
                const StructuredInstruction& code = instructions[i].code;
                if (const IROperand* name = writtenName(code)) {
                    noteWrite(writes[numberOf(*name)], code, {b, i});
                }
                if (isJump(code.form) && firstJump[b] == instructions.size()) {
                    firstJump[b] = i;
                }
            }
        }
    }

    bool run() {
        if (!anyConstant()) {
            return false;
        }
        const FlowGraph graph(function);
        bool changed = false;
        for (std::size_t b = 0; b < function.blocks.size(); ++b) {
            std::vector<Instruction>& instructions = function.blocks[b].instructions;
            for (std::size_t i = 0; i < instructions.size(); ++i) {
                forEachValueRead(instructions[i].code, [&](IROperand& operand) {
                    if (operand.kind != IROperandKind::Name) {
                        return;
                    }
                    const NameWrites& name = writes[numberOf(operand)];
                    if (isConstant(name) && written(name, {b, i}, graph)) {
                        operand = name.literal;
                        changed = true;
                    }
                });
            }
        }
        return changed;
    }

private:
    static bool isConstant(const NameWrites& name) {
        return name.constant && !name.places.empty();
    }

    bool anyConstant() const {
        for (const NameWrites& name : writes) {
            if (isConstant(name)) {
                return true;
            }
        }
        return false;
    }

    // Whether one of the name's writes has run whenever the read does.
    bool written(const NameWrites& name, Place read, const FlowGraph& graph) const {
        for (const Place write : name.places) {
            if (write.block == read.block ? write.index < read.index
                                          : write.index < firstJump[write.block] &&
                                                graph.dominates(write.block, read.block)) {
                return true;
            }
        }
        return false;
    }

    Function& function;
    std::vector<NameWrites> writes;
    // By block index: where its first jump is, or its size.
    std::vector<std::size_t> firstJump;
};

} // namespace

bool propagateDominatingConstants(Function& function) {
    if (function.blocks.size() < 2) {
        return false;
    }
    return DominatingConstants(function).run();
}

} // namespace Optimizer
