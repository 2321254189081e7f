// The facts the tail recursion pass checks (see recursionFacts.h).
#include "optimizer/recursionFacts.h"

#include "optimizer/operands.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Optimizer {

// Answers questions about a whole function by scanning its blocks, with names compared by text
// because new ones may have no number yet. The read and write visitors feed two fixed-point
// analyses: one follows control flow to find reads that may come before a write, the other grows a
// set of integer names. The remaining queries are single scans for self calls, parameters and
// jumps to the entry. A conditional jump does not end a path, since control may fall through it.
bool endsPath(IRForm form) {
    return form == IRForm::Jump || form == IRForm::Return || form == IRForm::ReturnValue;
}

static void visitNameTexts(const IROperand& operand,
                           const std::function<void(std::string_view)>& visit) {
    if (operand.kind == IROperandKind::Name) {
        visit(operand.text);
    } else if (operand.kind == IROperandKind::Element) {
        visit(operand.arrayName);
        // An index may itself be an element, so a[b[i]] visits a, then b, then i.
        visitNameTexts(operand.indexOperand(), visit);
    }
}

void forEachNameReadText(const StructuredInstruction& instruction,
                         const std::function<void(std::string_view)>& visit) {
    if (readsLeft(instruction.form)) {
        visitNameTexts(instruction.left, visit);
    }
    if (instruction.form == IRForm::BinaryOperation) {
        visitNameTexts(instruction.right, visit);
    }
    // Storing to an element reads its array and index names: a[i] = x visits x, a and i, and
    // writes no whole name.
    if (instruction.destination.kind == IROperandKind::Element) {
        visitNameTexts(instruction.destination, visit);
    }
}

const std::string_view* writtenNameText(const StructuredInstruction& instruction) {
    const IROperand* written = writtenName(instruction);
    // Points at the text inside the instruction, so it must not be used after that instruction is
    // moved or destroyed.
    return written ? &written->text : nullptr;
}

bool callsItself(const Function& function) {
    for (const Block& block : function.blocks) {
        for (const Instruction& instruction : block.instructions) {
            const StructuredInstruction& code = instruction.code;
            if ((code.form == IRForm::Call || code.form == IRForm::CallWithResult) &&
                code.callee == function.name) {
                return true;
            }
        }
    }
    return false;
}

std::vector<std::string_view> parameterNames(const Function& function) {
    std::vector<std::string_view> names;
    // Throws on a function without blocks, so callers check for that first.
    for (const Instruction& instruction : function.blocks.at(0).instructions) {
        const IRForm form = instruction.code.form;
        if (form != IRForm::IntegerParameter && form != IRForm::DoubleParameter) {
            // Stops at the first other instruction; a parameter form further down would not be
            // collected.
            break;
        }
        names.push_back(instruction.code.destination.text);
    }
    return names;
}

bool jumpsToEntry(const Function& function) {
    for (const Block& block : function.blocks) {
        for (const Instruction& instruction : block.instructions) {
            const IRForm form = instruction.code.form;
            if ((form == IRForm::Jump || form == IRForm::ConditionalJump) &&
                instruction.code.target == function.blocks[0].number) {
                return true;
            }
        }
    }
    return false;
}

namespace {

// A must-analysis: the names written on every path to each point. Only a
// name some block reads before writing it there can be read unwritten, so
// only those names are followed; the sets stay small on long functions.
class ReadBeforeWritten {
public:
    explicit ReadBeforeWritten(const Function& function) : function(function) {
        // Maps a name to the last block seen writing it. Comparing that with b saves clearing the
        // map per block: a write in block 0 does not hide a read in block 1.
        std::unordered_map<std::string_view, std::size_t> writtenInBlock;
        for (std::size_t b = 0; b < function.blocks.size(); ++b) {
            blockIndex.emplace(function.blocks[b].number, b);
            for (const Instruction& instruction : function.blocks[b].instructions) {
                // Reads are visited before the write is recorded, so x = x + 1 counts as reading x
                // first.
                forEachNameReadText(instruction.code, [&](std::string_view name) {
                    const auto written = writtenInBlock.find(name);
                    if (written == writtenInBlock.end() || written->second != b) {
                        // Names get dense indexes in order of discovery; a repeated name keeps its
                        // first one, as emplace does not overwrite.
                        names.emplace(name, names.size());
                    }
                });
                if (const std::string_view* name = writtenNameText(instruction.code)) {
                    writtenInBlock[*name] = b;
                }
            }
        }
    }

    bool found() {
        if (function.blocks.empty()) {
            return false;
        }
        // Unreached blocks keep "everything written" and report nothing.
        entry.assign(function.blocks.size(), std::vector<char>(names.size(), 1));
        // Nothing is written when the function starts. Every other set starts full and can only
        // lose names, which is why the loop below ends.
        std::fill(entry[0].begin(), entry[0].end(), 0);
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t b = 0; b < function.blocks.size(); ++b) {
                // The walk stands left of the || so that it runs even when an earlier block has
                // already changed something.
                changed = walk(b, false) || changed;
            }
        }
        // Reads are checked once the sets have settled; before that, a set may still claim a name
        // that some path leaves unwritten.
        for (std::size_t b = 0; b < function.blocks.size(); ++b) {
            if (walk(b, true)) {
                return true;
            }
        }
        return false;
    }

private:
    // Narrows the entry set of the block numbered `target`; true if it changed.
    bool flowInto(std::optional<std::size_t> target, const std::vector<char>& written) {
        // The target is a position in the block list, and is empty when a jump names a number that
        // no block has.
        if (!target) {
            return false;
        }
        bool changed = false;
        for (std::size_t i = 0; i < written.size(); ++i) {
            // Intersects the two sets: an entry of {1, 1} met by {1, 0} becomes {1, 0}. A cleared
            // name is never set again.
            if (entry[*target][i] && !written[i]) {
                entry[*target][i] = 0;
                changed = true;
            }
        }
        return changed;
    }

    std::optional<std::size_t> indexOf(int number) const {
        const auto found = blockIndex.find(number);
        return found == blockIndex.end() ? std::nullopt : std::optional(found->second);
    }

    // One block from its entry set: with `check`, whether it reads a name
    // not yet written; without, whether a successor's entry set changed.
    bool walk(std::size_t b, bool check) {
        // Works on a copy, since a block that jumps to itself narrows its own entry set during the
        // walk.
        std::vector<char> written = entry[b];
        bool changed = false;
        for (const Instruction& instruction : function.blocks[b].instructions) {
            const StructuredInstruction& code = instruction.code;
            bool unwritten = false;
            forEachNameReadText(code, [&](std::string_view name) {
                const auto followed = names.find(name);
                unwritten = unwritten || (followed != names.end() && !written[followed->second]);
            });
            // Tested before this instruction's own write is recorded, because its operands are
            // read first.
            if (check && unwritten) {
                return true;
            }
            if (const std::string_view* name = writtenNameText(code)) {
                if (const auto followed = names.find(*name); followed != names.end()) {
                    written[followed->second] = 1;
                }
            }
            if (code.form == IRForm::Jump || code.form == IRForm::ConditionalJump) {
                // The target receives the names written up to this jump, not those written later
                // in the block.
                changed = flowInto(indexOf(code.target), written) || changed;
            }
            // Instructions after this one do not run, so neither their reads nor the next block
            // are considered.
            if (endsPath(code.form)) {
                return check ? false : changed;
            }
        }
        // Control falls through to the next block in list order, whatever its number; the last
        // block has no successor here.
        if (b + 1 < function.blocks.size()) {
            changed = flowInto(b + 1, written) || changed;
        }
        return check ? false : changed;
    }

    const Function& function;
    std::unordered_map<int, std::size_t> blockIndex;
    std::unordered_map<std::string_view, std::size_t> names;
    // entry[b][i] is 1 while name i is taken as written on every path into block b.
    std::vector<std::vector<char>> entry;
};

} // namespace

bool readsBeforeWriting(const Function& function) { return ReadBeforeWritten(function).found(); }

std::unordered_set<std::string_view> integerNames(const Function& function) {
    std::unordered_set<std::string_view> integers;
    const auto isInteger = [&](const IROperand& operand) {
        return operand.kind == IROperandKind::Name && integers.count(operand.text) != 0;
    };
    // Repeats until a round adds nothing, since a name may be computed from one proven integer
    // further down. The set only grows, so this ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (const Block& block : function.blocks) {
            for (const Instruction& instruction : block.instructions) {
                const StructuredInstruction& code = instruction.code;
                const std::string_view* name = writtenNameText(code);
                if (!name || integers.count(*name) != 0) {
                    continue;
                }
                // One proven operand is enough: with int parameter n, t = n * 2 makes t an
                // integer, and then s = t does the same for s. A copy of a literal proves nothing
                // here, nor does a call's result, so a name missing from the set may still be an
                // integer.
                const bool integer =
                    (code.form == IRForm::IntegerParameter &&
                     (code.type == "int" || code.type == "character")) ||
                    (code.form == IRForm::Copy && isInteger(code.left)) ||
                    (code.form == IRForm::BinaryOperation && code.operatorRow &&
                     code.operatorRow->result != Operators::ResultType::Comparison &&
                     (code.op == "+" || code.op == "-" || code.op == "*") &&
                     (isInteger(code.left) || isInteger(code.right)));
                if (integer) {
                    integers.insert(*name);
                    changed = true;
                }
            }
        }
    }
    return integers;
}

} // namespace Optimizer
