// The entry point and the per-function set-up of the lowering.
#include "VornIR/VornIR.h"
#include "VornIR/internalError.h"
#include "shared/vornir-cfg/ir-verifier.h"

const IRProgram& VornIR::lower(Node* ast) {
    program.clear();
    currentFunction = nullptr;
    currentBlock = nullptr;
    if (ast) {
        visit(ast);
    }
    return program;
}

// Only functions produce IR; everything above them is walked through.
void VornIR::visit(Node* node) {
    if (!node) {
        return;
    }
    if (node->getNodeKind() == NodeKind::FunctionDeclaration) {
        visitFunctionDeclaration(node);
        return;
    }
    for (Node* child : node->getChildren()) {
        visit(child);
    }
}

// FunctionDeclaration: Type, ParameterList, Block.
// B1 holds one "param type name" per parameter, then the body.
void VornIR::visitFunctionDeclaration(Node* node) {
    requireChildren(node, 3);
    Node* returnType = node->getChildren()[0];
    Node* parameters = node->getChildren()[1];
    Node* body = node->getChildren()[2];

    temporaryCounter = 0;
    blockCounter = 0;
    loops.clear();
    symbolNumbers.clear();
    currentFunction = &program.addFunction(node->getStringValue());
    currentBlock = nullptr;
    const SourceLine here(*this, node);
    emitLabel(newBlock());

    for (Node* parameter : parameters->getChildren()) {
        if (!parameter->hasChildren()) {
            internalError("FunctionDeclaration node has malformed parameter.");
        }
        const SourceLine declared(*this, parameter);
        const std::string& type = parameter->getChildren()[0]->getStringValue();
        IRInstruction declaration;
        declaration.operation = IROperation::Parameter;
        declaration.result = name(parameter, IRNameKind::Parameter, type);
        declaration.type = declaration.result.type;
        emit(declaration);
    }
    if (parameters->hasChildren()) {
        separateInstructions();
    }

    visitBlock(body);
    if (returnType->getStringValue() == "void" && !endsInReturn(body)) {
        emitReturn();
    }
    currentFunction->rebuildCFG();
#ifdef VORNCC_VERIFY_IR
    requireWellFormed(*currentFunction, "lowering");
#endif
}

// Only the last top-level statement counts: a body ending in an if whose
// branches all return still gets the trailing "return".
bool VornIR::endsInReturn(Node* block) {
    if (!block || !block->hasChildren()) {
        return false;
    }
    Node* statements = block->getChildren()[0];
    if (statements->getNodeKind() != NodeKind::StatementList || !statements->hasChildren()) {
        return false;
    }
    return statements->getChildren().back()->getNodeKind() == NodeKind::ReturnStatement;
}
