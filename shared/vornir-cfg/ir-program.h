#pragma once

#include "shared/vornir-cfg/ir-function.h"

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

class IRProgram {
public:
    IRProgram() = default;

    void clear() { functions.clear(); }
    // The reference stays valid only until the next addFunction.
    IRFunction& addFunction(const std::string& name) { return functions.emplace_back(name); }
    const std::vector<IRFunction>& getFunctions() const { return functions; }
    // Hands the functions over, leaving the program empty, for a stage that
    // frees each one as soon as it is done with it.
    std::vector<IRFunction> takeFunctions() { return std::exchange(functions, {}); }
    // The function added last, for a stage that marks its instructions once
    // it is complete.
    IRFunction& lastFunction() { return functions.back(); }

    void print(std::ostream& out) const;
    std::string toString() const;

private:
    std::vector<IRFunction> functions;
};
