#include "parser/symbolFiling.h"

#include "parser/parser.h"

// declaration : type declarator_list
// Scalars get one symbol each. An array gets one, and the scalars that follow
// it in the same declaration get none.
void queueDeclaredSymbols(Node* type, Node* declarators) {
    if (declarators->getNodeKind() == NodeKind::ArrayDeclarator) {
        symbols.push(new Symbol(type, declarators));
        return;
    }
    for (Node* declarator : declarators->getChildren()) {
        if (declarator->getNodeKind() == NodeKind::Declarator) {
            symbols.push(new Symbol(type, declarator));
        }
    }
}

namespace {

void fileParameters(Node* parameterList, const std::string& name, SymbolTable::Scope& scope) {
    for (Node* parameter : parameterList->getChildren()) {
        if (parameter->getNodeKind() != NodeKind::Parameter) {
            continue;
        }
        Symbol* symbol = new Symbol(parameter->getChildren()[0], parameter);
        symbol->updateScope(name);
        symbolTable.insertSymbol(scope, symbol);
    }
}

// An array sized by a name resolves against what is already filed in the
// scope, that is against names declared before it.
void fileQueuedSymbols(const std::string& name, SymbolTable::Scope& scope) {
    while (!symbols.empty()) {
        Symbol* symbol = symbols.front();
        symbols.pop();
        symbol->updateScope(name);
        if (symbol->isArraySymbol()) {
            symbol->updateArraySizeSymbol(scope.find(symbol->getArraySizeSymbolName()));
        }
        symbolTable.insertSymbol(scope, symbol);
    }
}

} // namespace

// function_decl : type T_ID T_LPAREN param_list_opt T_RPAREN block
void fileFunctionSymbols(Node* function, const std::string& name, int line) {
    const std::vector<Node*>& children = function->getChildren();
    SymbolTable::Scope& scope =
        symbolTable.insertSymbol(name, line, new Symbol(children[0], function));
    fileParameters(children[1], name, scope);
    fileQueuedSymbols(name, scope);
}
