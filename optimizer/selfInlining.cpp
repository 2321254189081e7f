// Self calls of a small function inlined once: each `arg` lines and call of
// f inside f becomes a copy of f's body as it was before this pass. The
// parameters of the copy are fresh names assigned from the arguments, every
// other name of the copy is fresh too, its blocks are numbered after the
// last, and its `return v` becomes `dest = v` and a jump to a new block
// holding what followed the call. The copy's own self calls stay calls, so
// a recursion makes about half as many of them.
//
// The copy's names hold whatever the previous run of the copy left in them,
// where a call's would start at zero: a function with a name some path reads
// before writing it, or with an array (its elements start at zero), is left
// alone.
#include "optimizer/operands.h"
#include "optimizer/passes.h"
#include "optimizer/newCode.h"
#include "optimizer/recursionFacts.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Optimizer {
namespace {

// The largest function copied, in instructions: each call site grows by
// about this much, once.
constexpr std::size_t SIZE_LIMIT = 40;

bool hasElement(const StructuredInstruction& code) {
    return code.destination.kind == IROperandKind::Element ||
           code.left.kind == IROperandKind::Element || code.right.kind == IROperandKind::Element;
}

class SelfInlining {
public:
    explicit SelfInlining(Function& function) : function(function) {}

    bool run() {
        if (function.blocks.empty() || function.selfInlined || !small() || !callsItself(function) ||
            !readParameters() || jumpsToEntry(function) || readsBeforeWriting(function)) {
            return false;
        }
        const std::vector<Block> body = function.blocks;
        bool changed = false;
        // From the end, so that the positions still to visit stay valid.
        for (std::size_t b = function.blocks.size(); b-- > 0;) {
            for (std::size_t at = function.blocks[b].instructions.size(); at-- > 0;) {
                if (isInlinableCall(b, at)) {
                    inlineCall(body, b, at);
                    at -= parameters.size();
                    changed = true;
                }
            }
        }
        if (!changed) {
            return false;
        }
        function.selfInlined = true;
        // The names written here have no numbers yet.
        numberNames(function);
        return true;
    }

private:
    // Small, and without arrays.
    bool small() const {
        std::size_t size = 0;
        for (const Block& block : function.blocks) {
            size += block.instructions.size();
            for (const Instruction& instruction : block.instructions) {
                if (hasElement(instruction.code)) {
                    return false;
                }
            }
        }
        return size <= SIZE_LIMIT;
    }

    bool isSelfCall(const StructuredInstruction& code) const {
        return (code.form == IRForm::Call || code.form == IRForm::CallWithResult) &&
               code.callee == function.name;
    }

    // The leading `param` lines of the entry block.
    bool readParameters() {
        parameters = parameterNames(function);
        return true;
    }

    // The copy's entry joins the caller's block: nothing may jump back to it.
    // A self call with its `arg` lines right before it.
    bool isInlinableCall(std::size_t b, std::size_t at) const {
        const auto& instructions = function.blocks[b].instructions;
        const StructuredInstruction& call = instructions[at].code;
        if (!isSelfCall(call) || call.argumentCount != parameters.size() ||
            at < parameters.size() ||
            (call.form == IRForm::CallWithResult && call.destination.kind != IROperandKind::Name)) {
            return false;
        }
        const auto callAt = instructions.begin() + static_cast<std::ptrdiff_t>(at);
        return std::all_of(callAt - static_cast<std::ptrdiff_t>(parameters.size()), callAt,
                           [](const Instruction& i) { return i.code.form == IRForm::Argument; });
    }

    static Instruction copyOf(const IROperand& destination, const IROperand& value,
                              int sourceLine) {
        StructuredInstruction code;
        code.destination = destination;
        turnIntoCopy(code, value);
        code.line = sourceLine;
        return {std::move(code), false, false};
    }

    // The copy's operands read and write its own fresh names.
    static void rename(StructuredInstruction& code,
                       const std::unordered_map<std::string_view, std::string_view>& names) {
        const auto renamed = [&](IROperand& operand) {
            if (operand.kind == IROperandKind::Name) {
                if (const auto found = names.find(operand.text); found != names.end()) {
                    operand.text = found->second;
                }
            }
        };
        if (readsLeft(code.form)) {
            renamed(code.left);
        }
        if (code.form == IRForm::BinaryOperation) {
            renamed(code.right);
        }
        if (writtenName(code)) {
            renamed(code.destination);
        }
    }

    std::unordered_map<std::string_view, std::string_view> freshNames(
        const std::vector<Block>& body) {
        std::unordered_map<std::string_view, std::string_view> names;
        const auto add = [&](std::string_view name) {
            if (names.count(name) == 0) {
                names.emplace(name, function.texts.keep(unusedNames.next()));
            }
        };
        for (const Block& block : body) {
            for (const Instruction& instruction : block.instructions) {
                forEachNameReadText(instruction.code, add);
                if (const std::string_view* name = writtenNameText(instruction.code)) {
                    add(*name);
                }
            }
        }
        return names;
    }

    // The call at `at` of block b, with its `arg` lines: the block keeps
    // what came before, then the arguments go into the copy's parameters and
    // the copy's entry follows; its other blocks come next, then a new block
    // with what followed the call.
    void inlineCall(const std::vector<Block>& body, std::size_t b, std::size_t at) {
        auto& instructions = function.blocks[b].instructions;
        const std::size_t first = at - parameters.size();
        const StructuredInstruction call = instructions[at].code;
        const std::unordered_map<std::string_view, std::string_view> names = freshNames(body);
        std::unordered_map<int, int> numbers;
        for (std::size_t i = 1; i < body.size(); ++i) {
            numbers.emplace(body[i].number, blockNumbers.next());
        }
        // Where nothing follows the call in its block, the returns jump to
        // the block it fell into.
        const bool followed = at + 1 < instructions.size() || b + 1 == function.blocks.size();
        const auto rest = instructions.begin() + static_cast<std::ptrdiff_t>(at + 1);
        Block after{followed ? blockNumbers.next() : function.blocks[b + 1].number,
                    {std::make_move_iterator(rest), std::make_move_iterator(instructions.end())}};
        if (!after.instructions.empty()) {
            after.instructions.front().separated = false;
        }
        std::vector<Instruction> arguments(
            std::make_move_iterator(instructions.begin() + static_cast<std::ptrdiff_t>(first)),
            std::make_move_iterator(instructions.begin() + static_cast<std::ptrdiff_t>(at)));
        const bool separated = first < instructions.size() && instructions[first].separated;
        instructions.resize(first);
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            // The declaration's operand, for its type.
            IROperand parameter = body.front().instructions[i].code.destination;
            parameter.text = names.at(parameters[i]);
            instructions.push_back(
                copyOf(parameter, arguments[i].code.left, arguments[i].code.line));
        }
        if (instructions.size() > first) {
            instructions[first].separated = separated;
        }
        std::vector<Block> copy;
        for (std::size_t i = 0; i < body.size(); ++i) {
            Block block{i == 0 ? 0 : numbers.at(body[i].number), {}};
            const std::size_t start = i == 0 ? parameters.size() : 0;
            for (std::size_t k = start; k < body[i].instructions.size(); ++k) {
                copyInstruction(body[i].instructions[k].code, call, names, numbers, after.number,
                                block.instructions);
            }
            if (i == 0) {
                std::move(block.instructions.begin(), block.instructions.end(),
                          std::back_inserter(instructions));
            } else {
                copy.push_back(std::move(block));
            }
        }
        if (followed) {
            copy.push_back(std::move(after));
        }
        function.blocks.insert(function.blocks.begin() + static_cast<std::ptrdiff_t>(b + 1),
                               std::make_move_iterator(copy.begin()),
                               std::make_move_iterator(copy.end()));
    }

    void copyInstruction(StructuredInstruction code, const StructuredInstruction& call,
                         const std::unordered_map<std::string_view, std::string_view>& names,
                         const std::unordered_map<int, int>& numbers, int after,
                         std::vector<Instruction>& out) {
        rename(code, names);
        if (code.form == IRForm::ReturnValue && call.form == IRForm::CallWithResult) {
            out.push_back(copyOf(call.destination, code.left, code.line));
            out.push_back(jumpInstruction(after, code.line));
            return;
        }
        if (code.form == IRForm::ReturnValue || code.form == IRForm::Return) {
            out.push_back(jumpInstruction(after, code.line));
            return;
        }
        if (code.form == IRForm::Jump || code.form == IRForm::ConditionalJump) {
            if (const auto found = numbers.find(code.target); found != numbers.end()) {
                code.target = found->second;
            }
        }
        out.push_back({std::move(code), false, false});
    }

    Function& function;
    std::vector<std::string_view> parameters;
    FreshNames unusedNames{function, "_si"};
    FreshBlockNumbers blockNumbers{function};
};

} // namespace

bool inlineSelfCalls(Function& function) { return SelfInlining(function).run(); }

} // namespace Optimizer
