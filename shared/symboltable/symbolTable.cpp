/*
 * Files symbols into one scope per function and finds them again by scope and name. A function
 * symbol has to be filed first, since that creates the scope its parameters and variables go into.
 * Every insert takes ownership of the symbol, and one that is refused is reported and deleted, so
 * callers must not rely on the pointer afterwards.
 */
#include "shared/symboltable/symbolTable.h"

#include "shared/error/error.h"

#include <iostream>

// The first symbol of a name stays the one found.
void SymbolTable::Scope::add(Symbol* symbol) {
    // Read before the push, so the first symbol gets position 0.
    symbol->position = symbols.size();
    symbols.push_back(symbol);
    byName.emplace(symbol->name, symbol);
}

const Symbol* SymbolTable::Scope::find(std::string_view name) const {
    const auto found = byName.find(name);
    return found == byName.end() ? nullptr : found->second;
}

SymbolTable::~SymbolTable() {
    clear();
}

void SymbolTable::clear() {
    for (auto& [name, scope] : symbolTable) {
        for (Symbol* symbol : scope.symbols) {
            delete symbol;
        }
    }
    // The index keys still view names that were just deleted, so nothing may search a scope
    // between the loop and this line.
    symbolTable.clear();
}

SymbolTable::Scope& SymbolTable::insertSymbol(const std::string& scope, int line, Symbol* symbol) {
    const auto [found, added] = symbolTable.try_emplace(scope);
    Scope& filed = found->second;
    if (!added) {
        Error::semantic("Function '" + scope + "' already exists.",
                        rangeOnLine(symbol->getRange(), line));
        // Comes after the report, which reads the symbol's range.
        delete symbol;
        return filed;
    }
    // Map nodes do not move, so this pointer and the returned reference stay good as further
    // scopes are added, until clear.
    filed.name = &found->first;
    filed.add(symbol);
    return filed;
}

void SymbolTable::insertSymbol(const std::string& scope, Symbol* symbol) {
    auto found = symbolTable.find(scope);
    if (found == symbolTable.end()) {
        Error::semantic("Function symbol '" + scope + "' does not exist for variable '" +
                            symbol->getName() + "'.",
                        symbol->where());
        delete symbol;
        return;
    }
    insertSymbol(found->second, symbol);
}

void SymbolTable::insertSymbol(Scope& scope, Symbol* symbol) {
    // A function's own symbol is in its scope too, so a variable f filed in the scope of function
    // f is refused if that function's symbol is named f.
    if (scope.find(symbol->name)) {
        Error::semantic("Symbol '" + symbol->getName() + "' already exists in scope '" +
                            *scope.name + "'.",
                        symbol->where());
        delete symbol;
        return;
    }
    scope.add(symbol);
}

const Symbol* SymbolTable::lookup(const std::string& scope, const std::string& name,
                                  int /*line*/) const {
    auto found = symbolTable.find(scope);
    if (found == symbolTable.end()) {
        return nullptr;
    }
    return found->second.find(name);
}

const SymbolTable::Scope* SymbolTable::scope(const std::string& name) const {
    const auto found = symbolTable.find(name);
    return found == symbolTable.end() ? nullptr : &found->second;
}

const std::vector<Symbol*>* SymbolTable::symbolsOf(const std::string& scope) const {
    const auto found = symbolTable.find(scope);
    return found == symbolTable.end() ? nullptr : &found->second.symbols;
}

void SymbolTable::printSymbolTable() const {
    std::cout << '\n' << "Symbol Table:" << '\n';
    // Scopes come out sorted by name, not in the order they were declared.
    for (const auto& [name, scope] : symbolTable) {
        std::cout << "Scope: " << name << '\n';
        for (const Symbol* symbol : scope.symbols) {
            symbol->printSymbol();
        }
    }
}
