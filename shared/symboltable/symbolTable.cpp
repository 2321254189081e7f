#include "shared/symboltable/symbolTable.h"

#include "shared/error/error.h"

#include <iostream>

SymbolTable::~SymbolTable() {
    clear();
}

void SymbolTable::clear() {
    for (auto& [scope, symbols] : symbolTable) {
        for (Symbol* symbol : symbols) {
            delete symbol;
        }
    }
    symbolTable.clear();
}

void SymbolTable::insertSymbol(const std::string& scope, int line, Symbol* symbol) {
    if (symbolTable.count(scope)) {
        Error::semantic("Function '" + scope + "' already exists.", line);
        delete symbol;
        return;
    }
    symbolTable[scope].push_back(symbol);
}

void SymbolTable::insertSymbol(const std::string& scope, Symbol* symbol) {
    auto found = symbolTable.find(scope);
    if (found == symbolTable.end()) {
        Error::semantic("Function symbol '" + scope + "' does not exist for variable '" +
                            symbol->getName() + "'.",
                        symbol->getLine());
        delete symbol;
        return;
    }
    for (const Symbol* existing : found->second) {
        if (existing->name == symbol->name) {
            Error::semantic("Symbol '" + symbol->getName() + "' already exists in scope '" +
                                scope + "'.",
                            symbol->getLine());
            delete symbol;
            return;
        }
    }
    found->second.push_back(symbol);
}

const Symbol* SymbolTable::lookup(const std::string& scope, const std::string& name,
                                  int /*line*/) const {
    auto found = symbolTable.find(scope);
    if (found == symbolTable.end()) {
        return nullptr;
    }
    for (const Symbol* symbol : found->second) {
        if (symbol->name == name) {
            return symbol;
        }
    }
    return nullptr;
}

const std::vector<Symbol*>* SymbolTable::symbolsOf(const std::string& scope) const {
    const auto found = symbolTable.find(scope);
    return found == symbolTable.end() ? nullptr : &found->second;
}

void SymbolTable::printSymbolTable() const {
    std::cout << '\n' << "Symbol Table:" << '\n';
    for (const auto& [scope, symbols] : symbolTable) {
        std::cout << "Scope: " << scope << '\n';
        for (const Symbol* symbol : symbols) {
            symbol->printSymbol();
        }
    }
}
