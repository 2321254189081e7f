// Self-recursion into loops. `return f(args)` inside f becomes copies of the
// arguments into the parameters and a jump back to just after the `param`
// lines; `return a + f(args)` (or `*`, either operand order) does the same
// and also folds `a` into an accumulator, and every other `return v` then
// returns `acc + v`. Integer `+` and `*` wrap in 64 bits, so they are
// associative and commutative and the result is the same. Nothing but the
// accumulation follows the call, the arguments are evaluated before it and a
// call cannot touch the caller's names, so the effects keep their order.
//
// A name that some path reads before writing starts at zero on entry; a
// loop would carry the previous round's value instead, so a function with
// one (or with an array, whose elements start at zero) is left alone.
//
// A self call the loop keeps first tests the function's entry condition on
// its arguments, where the function begins with a pure one, and is made
// only where the function would not return at once: its operations have
// no effect, so skipping the call changes nothing but the stack's depth.
// Negated tests send the loop's return and the skipping path to blocks at
// the end, so that the loop and the call run straight.
#include "optimizer/operands.h"
#include "optimizer/passes.h"
#include "optimizer/newCode.h"
#include "optimizer/recursionFacts.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Optimizer {
namespace {

bool hasElement(const StructuredInstruction& code) {
    return code.destination.kind == IROperandKind::Element ||
           code.left.kind == IROperandKind::Element || code.right.kind == IROperandKind::Element;
}

// A self call in tail position: its `arg` lines, the call and the return,
// at instructions [first, last] of a block; for the accumulating form the
// operator and the other operand.
struct TailCall {
    std::size_t block = 0;
    std::size_t first = 0;
    std::size_t last = 0;
    std::string_view op;
    IROperand accumulated;
};

class TailRecursion {
public:
    explicit TailRecursion(Function& function) : function(function) {}

    bool run() {
        // The cheap tests first: most functions never call themselves.
        if (function.blocks.empty() || !callsItself(function) || !readParameters() || jumpsToEntry(function) ||
            hasArrays() || readsBeforeWriting(function)) {
            return false;
        }
        integers = integerNames(function);
        std::vector<TailCall> calls;
        for (std::size_t b = 0; b < function.blocks.size(); ++b) {
            const auto& instructions = function.blocks[b].instructions;
            for (std::size_t i = 0; i < instructions.size(); ++i) {
                if (std::optional<TailCall> call = tailCallAt(b, i)) {
                    calls.push_back(std::move(*call));
                }
            }
        }
        std::erase_if(calls, [](const TailCall& call) { return call.op == "mixed"; });
        if (calls.empty()) {
            return false;
        }
        const std::optional<EntryTest> test = entryTest();
        rewrite(calls);
        if (test) {
            testBeforeSelfCalls(*test);
        }
        // The names written here have no numbers yet.
        numberNames(function);
        return true;
    }

private:
    // The leading `param` lines of the entry block; false if nothing follows.
    bool readParameters() {
        parameters = parameterNames(function);
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            parameterTypes.push_back(function.blocks[0].instructions[i].code.destination.valueType);
        }
        return parameters.size() < function.blocks[0].instructions.size();
    }

    bool hasArrays() const {
        for (const Block& block : function.blocks) {
            for (const Instruction& instruction : block.instructions) {
                if (hasElement(instruction.code)) {
                    return true;
                }
            }
        }
        return false;
    }

    bool isSelfCall(const StructuredInstruction& code) const {
        return (code.form == IRForm::Call || code.form == IRForm::CallWithResult) &&
               code.callee == function.name && code.argumentCount == parameters.size();
    }

    static bool isName(const IROperand& operand, std::string_view name) {
        return operand.kind == IROperandKind::Name && operand.text == name;
    }

    // The call at `at` with its arguments right before it and, right after
    // it, `return`, `return t`, or `u = a op t` (or `t op a`) and `return u`.
    std::optional<TailCall> tailCallAt(std::size_t b, std::size_t at) {
        const auto& instructions = function.blocks[b].instructions;
        const StructuredInstruction& call = instructions[at].code;
        if (!isSelfCall(call) || at < parameters.size()) {
            return std::nullopt;
        }
        const std::size_t first = at - parameters.size();
        for (std::size_t i = first; i < at; ++i) {
            if (instructions[i].code.form != IRForm::Argument) {
                return std::nullopt;
            }
        }
        const auto next = [&](std::size_t offset) -> const StructuredInstruction* {
            return at + offset < instructions.size() ? &instructions[at + offset].code : nullptr;
        };
        const StructuredInstruction* after = next(1);
        if (!after) {
            return std::nullopt;
        }
        if (call.form == IRForm::Call) {
            if (after->form != IRForm::Return) {
                return std::nullopt;
            }
            return TailCall{b, first, at + 1, {}, {}};
        }
        const std::string_view result = call.destination.text;
        if (call.destination.kind != IROperandKind::Name) {
            return std::nullopt;
        }
        if (after->form == IRForm::ReturnValue && isName(after->left, result)) {
            return TailCall{b, first, at + 1, {}, {}};
        }
        const StructuredInstruction* ret = next(2);
        if (!ret || ret->form != IRForm::ReturnValue || after->form != IRForm::BinaryOperation ||
            (after->op != "+" && after->op != "*") ||
            after->destination.kind != IROperandKind::Name ||
            !isName(ret->left, after->destination.text)) {
            return std::nullopt;
        }
        const bool resultLeft = isName(after->left, result);
        const IROperand& other = resultLeft ? after->right : after->left;
        if (!(resultLeft || isName(after->right, result)) || other.kind != IROperandKind::Name ||
            other.text == result || !returnsInteger(other)) {
            return std::nullopt;
        }
        if (op.empty()) {
            op = after->op;
            accumulatorType = after->destination.valueType;
        }
        return TailCall{b, first, at + 2, after->op == op ? op : "mixed", other};
    }

    // Whether the function's results are integers, by the other operand of
    // the accumulation or by a value some return gives.
    bool returnsInteger(const IROperand& other) const {
        if (integers.count(other.text) != 0) {
            return true;
        }
        for (const Block& block : function.blocks) {
            for (const Instruction& instruction : block.instructions) {
                const StructuredInstruction& code = instruction.code;
                if (code.form == IRForm::ReturnValue && code.left.kind == IROperandKind::Name &&
                    integers.count(code.left.text) != 0) {
                    return true;
                }
            }
        }
        return false;
    }

    // The entry block keeps the parameters (and starts the accumulator);
    // the rest moves to a new block, the loop's head, right after it.
    int splitEntry() {
        const int number = blockNumbers.next();
        Block head{number, {}};
        auto& entry = function.blocks[0].instructions;
        head.instructions.assign(std::make_move_iterator(entry.begin() + parameters.size()),
                                 std::make_move_iterator(entry.end()));
        entry.resize(parameters.size());
        head.instructions.front().separated = false;
        if (!op.empty()) {
            entry.push_back(copyInstruction(
                nameOperand(function.texts, accumulator, accumulatorType),
                literalOperand(function.texts, IROperandKind::Integer, op == "+" ? "0" : "1"), 0));
            entry.back().separated = true;
        }
        function.blocks.insert(function.blocks.begin() + 1, std::move(head));
        return number;
    }

    // Arguments into fresh names first: one may read a parameter that an
    // earlier copy has already changed, and so may the accumulated operand.
    std::vector<Instruction> loopBack(const TailCall& call, int head) {
        const auto& instructions = function.blocks[call.block].instructions;
        const int sourceLine = instructions[call.first + parameters.size()].code.line;
        std::vector<Instruction> result;
        std::vector<IROperand> values;
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            values.push_back(nameOperand(function.texts, unusedNames.next(),
                                         parameterTypes[i]));
            result.push_back(copyInstruction(values.back(),
                                             instructions[call.first + i].code.left, sourceLine));
        }
        // The accumulated operand reads the parameters as they were; after
        // them, where it reads none, the last parameter copy can become
        // the operation that computes it.
        const bool readsParameter =
            std::find(parameters.begin(), parameters.end(), call.accumulated.text) !=
            parameters.end();
        if (!call.op.empty() && readsParameter) {
            result.push_back(accumulation(call, sourceLine));
        }
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            result.push_back(copyInstruction(
                nameOperand(function.texts, std::string(parameters[i]), parameterTypes[i]),
                values[i], sourceLine));
        }
        if (!call.op.empty() && !readsParameter) {
            result.push_back(accumulation(call, sourceLine));
        }
        result.push_back(jumpInstruction(head, sourceLine));
        return result;
    }

    Instruction accumulation(const TailCall& call, int sourceLine) {
        const IROperand total = nameOperand(function.texts, accumulator, accumulatorType);
        return operationInstruction(total, total, *Operators::findBinary(call.op),
                                    call.accumulated, sourceLine);
    }

    // return v becomes return acc op v.
    void accumulateReturns() {
        for (Block& block : function.blocks) {
            auto& instructions = block.instructions;
            for (std::size_t i = 0; i < instructions.size(); ++i) {
                StructuredInstruction& code = instructions[i].code;
                if (code.form != IRForm::ReturnValue) {
                    continue;
                }
                const IROperand total =
                    nameOperand(function.texts, unusedNames.next(), accumulatorType);
                Instruction sum = operationInstruction(
                    total, nameOperand(function.texts, accumulator, accumulatorType),
                    *Operators::findBinary(op), code.left, code.line);
                sum.separated = instructions[i].separated;
                instructions[i].separated = false;
                code.left = total;
                instructions.insert(instructions.begin() + static_cast<std::ptrdiff_t>(i),
                                    std::move(sum));
                ++i;
            }
        }
    }

    void rewrite(std::vector<TailCall>& calls) {
        if (!op.empty()) {
            accumulator = unusedNames.next();
        }
        const int head = splitEntry();
        // The blocks after the entry moved one on, and the entry block's
        // calls into the head, without the parameters.
        for (TailCall& call : calls) {
            if (call.block == 0) {
                call.first -= parameters.size();
                call.last -= parameters.size();
            }
            ++call.block;
        }
        // From the end, so that earlier positions stay valid.
        for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
            auto& instructions = function.blocks[call->block].instructions;
            std::vector<Instruction> replacement = loopBack(*call, head);
            replacement.front().separated = instructions[call->first].separated;
            const auto begin = instructions.begin() + static_cast<std::ptrdiff_t>(call->first);
            instructions.erase(begin, begin + static_cast<std::ptrdiff_t>(call->last + 1 -
                                                                         call->first));
            instructions.insert(instructions.begin() + static_cast<std::ptrdiff_t>(call->first),
                                std::make_move_iterator(replacement.begin()),
                                std::make_move_iterator(replacement.end()));
        }
        if (!op.empty()) {
            accumulateReturns();
        }
        rotateHead();
    }

    // The function's entry test, read before the rewrite: pure operations
    // on the parameters after the param lines, `if c goto Bn`, and where
    // it falls through `return v`. For arguments that fail it the call's
    // result is v, with no effect on the way.
    struct EntryTest {
        std::vector<StructuredInstruction> operations;
        IROperand condition;
        IROperand result;
    };

    bool isPure(const StructuredInstruction& code,
                const std::unordered_set<std::string_view>& known) {
        if ((code.form != IRForm::Copy && code.form != IRForm::BinaryOperation &&
             code.form != IRForm::UnaryOperation) ||
            hasEffect(code) || code.destination.kind != IROperandKind::Name ||
            std::find(parameters.begin(), parameters.end(), code.destination.text) !=
                parameters.end()) {
            return false;
        }
        bool readsKnown = true;
        forEachNameReadText(code, [&](std::string_view name) {
            readsKnown = readsKnown && known.count(name) != 0;
        });
        return readsKnown;
    }

    std::optional<EntryTest> entryTest() {
        const auto& entry = function.blocks[0].instructions;
        std::unordered_set<std::string_view> known(parameters.begin(), parameters.end());
        EntryTest test;
        std::size_t at = parameters.size();
        for (; at < entry.size() && isPure(entry[at].code, known); ++at) {
            test.operations.push_back(entry[at].code);
            known.insert(entry[at].code.destination.text);
        }
        if (at >= entry.size() || entry[at].code.form != IRForm::ConditionalJump ||
            entry[at].code.left.kind != IROperandKind::Name ||
            known.count(entry[at].code.left.text) == 0) {
            return std::nullopt;
        }
        test.condition = entry[at].code.left;
        const StructuredInstruction* ret = nullptr;
        if (at + 1 < entry.size()) {
            ret = &entry[at + 1].code;
        } else if (function.blocks.size() > 1 && !function.blocks[1].instructions.empty()) {
            ret = &function.blocks[1].instructions.front().code;
        }
        if (!ret || ret->form != IRForm::ReturnValue ||
            (ret->left.kind == IROperandKind::Name && known.count(ret->left.text) == 0) ||
            ret->left.kind == IROperandKind::Element) {
            return std::nullopt;
        }
        test.result = ret->left;
        return test;
    }

    // The entry test's operations for one call: the parameters read the
    // arguments, the names written are fresh.
    std::vector<Instruction> instantiate(const EntryTest& test, const std::vector<IROperand>& args,
                                         IROperand& condition, IROperand& result, int sourceLine) {
        std::unordered_map<std::string_view, IROperand> values;
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            values[parameters[i]] = args[i];
        }
        const auto substitute = [&](IROperand& operand) {
            if (operand.kind == IROperandKind::Name) {
                if (const auto found = values.find(operand.text); found != values.end()) {
                    operand = found->second;
                }
            }
        };
        std::vector<Instruction> operations;
        for (StructuredInstruction code : test.operations) {
            forEachValueRead(code, substitute);
            const IROperand name =
                nameOperand(function.texts, unusedNames.next(), code.destination.valueType);
            values[code.destination.text] = name;
            code.destination = name;
            code.line = sourceLine;
            operations.push_back({std::move(code), false, false});
        }
        condition = test.condition;
        substitute(condition);
        result = test.result;
        substitute(result);
        return operations;
    }

    // t = call f(args) becomes: the entry test on the arguments; where it
    // fails, t = v; else the call, in a block of its own; then the rest of
    // the block, in another.
    void testBeforeSelfCalls(const EntryTest& test) {
        for (std::size_t b = function.blocks.size(); b-- > 0;) {
            for (std::size_t at = function.blocks[b].instructions.size(); at-- > 0;) {
                const StructuredInstruction& code = function.blocks[b].instructions[at].code;
                if (code.form == IRForm::CallWithResult && isSelfCall(code) &&
                    code.destination.kind == IROperandKind::Name && at >= parameters.size() &&
                    std::all_of(function.blocks[b].instructions.begin() +
                                    static_cast<std::ptrdiff_t>(at - parameters.size()),
                                function.blocks[b].instructions.begin() +
                                    static_cast<std::ptrdiff_t>(at),
                                [](const Instruction& i) {
                                    return i.code.form == IRForm::Argument;
                                })) {
                    testBeforeCall(test, b, at);
                    at -= std::min(at, parameters.size());
                }
            }
        }
    }

    void testBeforeCall(const EntryTest& test, std::size_t b, std::size_t at) {
        auto& instructions = function.blocks[b].instructions;
        const std::size_t first = at - parameters.size();
        const StructuredInstruction call = instructions[at].code;
        std::vector<IROperand> args;
        for (std::size_t i = first; i < at; ++i) {
            args.push_back(instructions[i].code.left);
        }
        IROperand condition;
        IROperand value;
        std::vector<Instruction> operations = instantiate(test, args, condition, value, call.line);
        const auto begin = instructions.begin();
        std::vector<Instruction> callAndArguments(
            std::make_move_iterator(begin + static_cast<std::ptrdiff_t>(first)),
            std::make_move_iterator(begin + static_cast<std::ptrdiff_t>(at + 1)));
        callAndArguments.front().separated = false;
        Block after{blockNumbers.next(),
                    {std::make_move_iterator(begin + static_cast<std::ptrdiff_t>(at + 1)),
                     std::make_move_iterator(instructions.end())}};
        instructions.resize(first);
        // The test's last operation computes its fresh condition, read by
        // the jump alone.
        const bool negatable =
            mayAppendBlock() && !operations.empty() && isNegatable(operations.back(), condition);
        if (negatable) {
            negate(operations.back());
        }
        std::move(operations.begin(), operations.end(), std::back_inserter(instructions));
        const auto result = [&] { return copyInstruction(call.destination, value, call.line); };
        const auto toAfter = [&] { return jumpInstruction(after.number, call.line); };
        std::vector<Block> added;
        // Where the test is a comparison, its negation jumps past the call
        // to a block at the end: the call stays on the straight path.
        if (negatable) {
            Block skip{blockNumbers.next(), {result(), toAfter()}};
            instructions.push_back(conditionalJumpInstruction(condition, skip.number, call.line));
            std::move(callAndArguments.begin(), callAndArguments.end(),
                      std::back_inserter(instructions));
            function.blocks.push_back(std::move(skip));
        } else {
            Block calling{blockNumbers.next(), std::move(callAndArguments)};
            instructions.push_back(conditionalJumpInstruction(condition, calling.number, call.line));
            instructions.push_back(result());
            instructions.push_back(toAfter());
            added.push_back(std::move(calling));
        }
        added.push_back(std::move(after));
        function.blocks.insert(function.blocks.begin() + static_cast<std::ptrdiff_t>(b + 1),
                               std::make_move_iterator(added.begin()),
                               std::make_move_iterator(added.end()));
    }

    // A block may go at the end when the last one cannot fall into it.
    bool mayAppendBlock() const {
        const auto& last = function.blocks.back().instructions;
        return !last.empty() && endsPath(last.back().code.form);
    }

    std::size_t readsOf(std::string_view name) const {
        std::size_t reads = 0;
        for (const Block& block : function.blocks) {
            for (const Instruction& instruction : block.instructions) {
                forEachNameReadText(instruction.code, [&](std::string_view read) {
                    reads += read == name ? 1 : 0;
                });
            }
        }
        return reads;
    }

    // Whether the instruction is a comparison that computes `condition`.
    static bool isNegatable(const Instruction& instruction, const IROperand& condition) {
        const StructuredInstruction& code = instruction.code;
        return code.form == IRForm::BinaryOperation && code.operatorRow &&
               !code.operatorRow->negation.empty() &&
               code.destination.kind == IROperandKind::Name &&
               condition.kind == IROperandKind::Name && code.destination.text == condition.text;
    }

    // The comparison becomes its negation, which holds exactly when it
    // does not.
    void negate(Instruction& instruction) {
        StructuredInstruction& code = instruction.code;
        code = operationInstruction(code.destination, code.left,
                                    *Operators::findBinary(code.operatorRow->negation), code.right,
                                    code.line)
                   .code;
    }

    // The loop's head, `c = a < b; if c goto Bn` with Bn right after it and
    // a return after the jump: the negated test jumps to the return, moved
    // to a block at the end, and the head falls into Bn, the loop's body.
    void rotateHead() {
        auto& head = function.blocks[1].instructions;
        if (function.blocks.size() < 3 || !mayAppendBlock()) {
            return;
        }
        for (std::size_t at = 1; at + 1 < head.size(); ++at) {
            const StructuredInstruction& jump = head[at].code;
            if (jump.form != IRForm::ConditionalJump) {
                continue;
            }
            const IRForm last = head.back().code.form;
            if (jump.target != function.blocks[2].number ||
                (last != IRForm::Return && last != IRForm::ReturnValue) ||
                !isNegatable(head[at - 1], jump.left) || readsOf(jump.left.text) != 1) {
                return;
            }
            negate(head[at - 1]);
            std::vector<Instruction> before(std::make_move_iterator(head.begin()),
                                            std::make_move_iterator(head.begin() +
                                                                    static_cast<std::ptrdiff_t>(at)));
            Block out{blockNumbers.next(),
                      {std::make_move_iterator(head.begin() + static_cast<std::ptrdiff_t>(at + 1)),
                       std::make_move_iterator(head.end())}};
            out.instructions.front().separated = false;
            before.push_back(conditionalJumpInstruction(jump.left, out.number, jump.line));
            head = std::move(before);
            function.blocks.push_back(std::move(out));
            return;
        }
    }

    Function& function;
    std::vector<std::string_view> parameters;
    std::vector<IRValueType> parameterTypes;
    std::unordered_set<std::string_view> integers;
    // The accumulating operator, empty for plain tail calls only.
    std::string_view op;
    std::string accumulator;
    IRValueType accumulatorType = IRValueType::None;
    FreshNames unusedNames{function, "_tr"};
    FreshBlockNumbers blockNumbers{function};
};

} // namespace

bool removeTailRecursion(Function& function) { return TailRecursion(function).run(); }

} // namespace Optimizer
