#pragma once

#include "shared/ast/node.h"
#include "shared/vornir-cfg/ir-program.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

// Lowers the analysed tree into VornIR, one IR function per source function.
// Each function is walked once, in source order, and its instructions are
// written as the walk goes; control flow becomes numbered basic blocks.
class VornIR {
public:
    const IRProgram& analyze(Node* ast);
    const IRProgram& getProgram() const { return program; }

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
    using Operands = std::span<const std::string>;
    std::string expression(Node* node);
    static std::span<Node* const> operandsOf(Node* node);
    std::string value(Node* node, Operands operands);
    std::string unaryOperation(Node* node, const std::string& operand);
    std::string binaryOperation(Node* node, const std::string& left, const std::string& right);
    std::string conversion(Node* node, const std::string& operand);
    std::string incrementExpression(Node* node);
    std::string call(Node* call);
    void assignment(Node* node);
    void compoundAssignment(Node* node);
    void assign(const std::string& destination, Node* source);
    std::string lvalue(Node* node);
    std::string literal(Node* node) const;
    std::string negatedCondition(Node* node);
    static bool isLiteral(Node* node);
    static std::string quote(const std::string& value, char delimiter);

    // Emission primitives (emission.cpp).
    int newBlock();
    void emitLabel(int number);
    void emit(const std::string& instruction);
    void separateInstructions();
    std::string newTemporary();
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
    static std::string updateOperator(const std::string& kind);

    IRProgram program;
    IRFunction* currentFunction = nullptr;
    IRBasicBlock* currentBlock = nullptr;
    bool separateNextInstruction = false;
    int temporaryCounter = 0;
    // The source line of the instructions being emitted.
    int currentLine = 0;
    int blockCounter = 0;
    // One entry per enclosing loop: (continue target, break target).
    std::vector<std::pair<int, int>> loops;
};
