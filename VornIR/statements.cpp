// Lowering of blocks, declarations and the straight-line statements.
#include "VornIR/VornIR.h"
#include "VornIR/internalError.h"

// Block: StatementList. A nested block opens no new IR block.
void VornIR::visitBlock(Node* node) {
    for (Node* child : node->getChildren()) {
        if (child->getNodeKind() != NodeKind::StatementList) {
            continue;
        }
        for (Node* statement : child->getChildren()) {
            visitStatement(statement);
        }
    }
}

void VornIR::visitStatement(Node* node) {
    const SourceLine here(*this, node);
    const NodeKind kind = node->getNodeKind();
    if (kind == NodeKind::Declaration) {
        visitDeclaration(node);
    } else if (kind == NodeKind::Block) {
        visitBlock(node);
    } else if (kind == NodeKind::ExpressionStatement) {
        if (node->hasChildren()) {
            visitStatement(node->getChildren()[0]);
        }
    } else if (kind == NodeKind::Assignment) {
        assignment(node);
    } else if (kind == NodeKind::CompoundAssignment) {
        compoundAssignment(node);
    } else if (kind == NodeKind::PostIncrement || kind == NodeKind::PreIncrement ||
               kind == NodeKind::PostDecrement || kind == NodeKind::PreDecrement) {
        visitIncrementStatement(node);
    } else if (kind == NodeKind::CallStatement) {
        call(node);
    } else if (kind == NodeKind::PrintStatement) {
        visitPrintStatement(node);
    } else if (kind == NodeKind::ExitStatement) {
        visitExitStatement(node);
    } else if (kind == NodeKind::ReturnStatement) {
        visitReturnStatement(node);
    } else if (kind == NodeKind::WhileStatement) {
        visitWhileStatement(node);
    } else if (kind == NodeKind::ForStatement) {
        visitForStatement(node);
    } else if (kind == NodeKind::IfStatement) {
        visitIfStatement(node);
    } else if (kind == NodeKind::BreakStatement) {
        visitBreakStatement();
    } else if (kind == NodeKind::ContinueStatement) {
        visitContinueStatement();
    } else {
        internalError("Unsupported statement node: " + node->getKind());
    }
}

// Declaration: Type, then DeclaratorList or ArrayDeclarator.
// Only initial values produce instructions; every declared name joins the
// function's table with its type, and the code generator gives it a slot.
void VornIR::visitDeclaration(Node* node) {
    requireChildren(node, 2);
    const std::string& type = node->getChildren()[0]->getStringValue();
    Node* declarators = node->getChildren()[1];
    const auto& parts = declarators->getChildren();

    // ArrayDeclarator: size, InitializationList?, Declarator*.
    // Element i is written as name[i]; declarators after the array are not
    // variables of their own.
    if (declarators->getNodeKind() == NodeKind::ArrayDeclarator) {
        const IRRef array = name(declarators, IRNameKind::Local, type);
        if (parts.size() < 2 || parts[1]->getNodeKind() != NodeKind::InitializationList) {
            return;
        }
        const auto& elements = parts[1]->getChildren();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            assign(element(array, integer(static_cast<std::int64_t>(i)), type), elements[i]);
        }
        return;
    }

    // DeclaratorList: Declarator (Initializer expression)?, ...
    for (Node* declarator : parts) {
        const IRRef declared = name(declarator, IRNameKind::Local, type);
        if (!declarator->hasChildren()) {
            continue;
        }
        Node* initializer = declarator->getChildren().back();
        if (initializer->getNodeKind() == NodeKind::Initializer && initializer->hasChildren()) {
            assign(declared, initializer->getChildren()[0]);
        }
    }
}

// x++; ++x; x--; --x;  ->  t = place op 1; place = t
// As statements the prefix and postfix forms lower alike.
void VornIR::visitIncrementStatement(Node* node) {
    requireChildren(node, 1);
    const IRRef place = lvalue(node->getChildren()[0]);
    const IRRef updated = newTemporary(std::string(typeSpelling(place.type)));
    emitOperation(updateOperation(node->getNodeKind()), updated, place, integer(1));
    emitCopy(place, updated);
}

// print(a, b, ...): every argument is a string by now, so printing is one
// left-to-right concatenation and a single call.
void VornIR::visitPrintStatement(Node* node) {
    std::vector<IRRef> operands;
    for (Node* list : node->getChildren()) {
        for (Node* argument : list->getChildren()) {
            operands.push_back(expression(argument));
        }
    }
    IRRef printed = operands.empty() ? spelled(IRRefKind::String, "\"\"", 0) : operands[0];
    for (std::size_t i = 1; i < operands.size(); ++i) {
        const IRRef joined = newTemporary("string");
        emitOperation(IROperation::Add, joined, printed, operands[i]);
        printed = joined;
    }
    emitArgument(printed);
    emitCall("print", 1);
}

// exit(); -> call exit, 0
// exit(e); -> arg v; call exit, 1  (the value becomes the exit status)
void VornIR::visitExitStatement(Node* node) {
    Node* argument = nullptr;
    if (node->hasChildren() && node->getChildren()[0]->hasChildren()) {
        argument = node->getChildren()[0]->getChildren()[0];
    }
    if (!argument) {
        emitCall("exit", 0);
        return;
    }
    emitArgument(expression(argument));
    emitCall("exit", 1);
}

// return; | return literal; | return expression;
// A returned variable or element is copied into a temporary first.
void VornIR::visitReturnStatement(Node* node) {
    if (!node->hasChildren()) {
        emitReturn();
        return;
    }
    Node* value = node->getChildren()[0];
    if (isLiteral(value)) {
        emitReturn(literal(value));
        return;
    }
    IRRef result = expression(value);
    if (value->getNodeKind() == NodeKind::Identifier ||
        value->getNodeKind() == NodeKind::ArrayAccess) {
        const IRRef copy = newTemporary(value->getSemanticType());
        emitCopy(copy, result);
        result = copy;
    }
    emitReturn(result);
}

// Jumps to the innermost loop's exit; anything after it in the block is dead.
void VornIR::visitBreakStatement() {
    if (loops.empty()) {
        internalError("break outside loop");
    }
    emitJump(loops.back().second);
}

void VornIR::visitContinueStatement() {
    if (loops.empty()) {
        internalError("continue outside loop");
    }
    emitJump(loops.back().first);
}
