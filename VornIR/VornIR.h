#pragma once

#include "shared/ast/node.h"
#include "shared/vornir-cfg/ir-program.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Lowers the analysed tree into VornIR, one IR function per source function.
// Each function is walked once, in source order, and its instructions are
// made as the walk goes, typed as the analyser typed the tree; control flow
// becomes numbered basic blocks.
class VornIR {
public:
    const IRProgram& lower(Node* ast);
    const IRProgram& getProgram() const { return program; }
    // Hands the program over, for the optimizer to free function by
    // function; the lowering is left with an empty one.
    IRProgram takeProgram() { return std::exchange(program, {}); }

private:
    // Functions and statements (VornIR.cpp, statements.cpp, controlFlow.cpp).
    void visit(Node* node);
    void visitFunctionDeclaration(Node* node);
    void visitBlock(Node* node);
    void visitStatement(Node* node);
    void visitDeclaration(Node* node);
    void visitIncrementStatement(Node* node);
    void visitPrintStatement(Node* node);
    void visitExitStatement(Node* node);
    void visitReturnStatement(Node* node);
    void visitBreakStatement();
    void visitContinueStatement();
    void visitWhileStatement(Node* node);
    void visitForStatement(Node* node);
    void visitIfStatement(Node* node);
    static bool endsInReturn(Node* block);

    // Expressions, places and conditions (expressions.cpp, literals.cpp).
    // Every value is an operand of the function being lowered.
    using Operands = std::span<const IRRef>;
    IRRef expression(Node* node);
    static std::span<Node* const> operandsOf(Node* node);
    IRRef value(Node* node, Operands operands);
    IRRef unaryOperation(Node* node, const IRRef& operand);
    IRRef binaryOperation(Node* node, const IRRef& left, const IRRef& right);
    IRRef conversion(Node* node, const IRRef& operand);
    IRRef incrementExpression(Node* node);
    IRRef call(Node* call);
    void assignment(Node* node);
    void compoundAssignment(Node* node);
    void assign(const IRRef& destination, Node* source);
    IRRef lvalue(Node* node);
    IRRef literal(Node* node);
    IRRef negatedCondition(Node* node);
    static bool isLiteral(Node* node);
    static std::string quote(const std::string& value, char delimiter);

    // Operands (operands.cpp).
    IRRef name(const Node* node, IRNameKind kind, const std::string& type);
    IRRef nameOperand(std::uint32_t number) const;
    IRRef identifier(Node* node);
    IRRef element(const IRRef& array, const IRRef& index, const std::string& type);
    IRRef integer(std::int64_t value);
    IRRef spelled(IRRefKind kind, const std::string& spelling, std::int64_t value);
    std::string_view textOf(const IRRef& operand) const;

    // Emission primitives (emission.cpp).
    int newBlock();
    void emitLabel(int number);
    void emit(IRInstruction instruction);
    void emitCopy(const IRRef& destination, const IRRef& source);
    void emitOperation(IROperation operation, const IRRef& result, const IRRef& left,
                       const IRRef& right = {});
    void emitJump(int target);
    void emitConditionalJump(const IRRef& condition, int target);
    void emitCall(const std::string& callee, std::size_t count, const IRRef& result = {});
    void emitArgument(const IRRef& value);
    void emitReturn(const IRRef& value = {});
    void separateInstructions();
    IRRef newTemporary(const std::string& type);
    // Gives the instructions emitted while it lives the line of `node`; the
    // enclosing construct's line comes back when it ends, so a loop's jump
    // back carries the loop's line, not its last statement's.
    class SourceLine {
    public:
        SourceLine(VornIR& lowering, const Node* node);
        ~SourceLine();
        SourceLine(const SourceLine&) = delete;
        SourceLine& operator=(const SourceLine&) = delete;

    private:
        VornIR& lowering;
        int saved;
    };
    static IROperation updateOperation(NodeKind kind);

    IRProgram program;
    IRFunction* currentFunction = nullptr;
    IRBasicBlock* currentBlock = nullptr;
    bool separateNextInstruction = false;
    int temporaryCounter = 0;
    // The source line of the instructions being emitted.
    int currentLine = 0;
    int blockCounter = 0;
    // The name numbers of the function's symbols, by their place in its
    // scope, once they are met.
    static constexpr std::uint32_t UNNUMBERED = UINT32_MAX;
    std::vector<std::uint32_t> symbolNumbers;
    // One entry per enclosing loop: (continue target, break target).
    std::vector<std::pair<int, int>> loops;
};
