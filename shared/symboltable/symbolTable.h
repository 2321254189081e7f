#pragma once

#include "shared/symboltable/symbol.h"

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One flat scope per function, keyed by the function's name. The table owns
// every symbol filed in it.
class SymbolTable {
public:
    SymbolTable() = default;
    ~SymbolTable();

    SymbolTable(const SymbolTable&) = delete;
    SymbolTable& operator=(const SymbolTable&) = delete;

    // One function's symbols. The list keeps the filing order for printing
    // and symbolsOf; the index finds a name without a walk over the list.
    // Its keys view the names of the listed symbols, which the scope owns
    // and never renames.
    class Scope {
    public:
        // The first symbol filed under the name, or none.
        const Symbol* find(std::string_view name) const;

    private:
        friend class SymbolTable;

        void add(Symbol* symbol);

        const std::string* name = nullptr;
        std::vector<Symbol*> symbols;
        std::unordered_map<std::string_view, const Symbol*> byName;
    };

    // Files a function symbol and creates its scope. Gives the scope of that
    // name, which is an earlier function's if the name was taken: what the
    // function declares is filed there.
    Scope& insertSymbol(const std::string& scope, int line, Symbol* symbol);
    // Files a parameter, variable or array into an existing scope.
    void insertSymbol(const std::string& scope, Symbol* symbol);
    void insertSymbol(Scope& scope, Symbol* symbol);
    const Symbol* lookup(const std::string& scope, const std::string& name, int line) const;
    // The scope of a function, or none: for a reader that asks about many
    // names of one scope.
    const Scope* scope(const std::string& name) const;
    // Every symbol of a scope in filing order (lookup gives the first of a
    // name), or none if there is no such scope: for a reader that asks
    // about many names of one scope.
    const std::vector<Symbol*>* symbolsOf(const std::string& scope) const;

    void printSymbolTable() const;
    // Drops every scope and symbol, for the next compilation in this process.
    void clear();

private:
    std::map<std::string, Scope> symbolTable;
};
