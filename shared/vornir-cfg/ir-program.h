#pragma once

#include "shared/vornir-cfg/ir-function.h"

#include <iosfwd>
#include <string>
#include <vector>

class IRProgram {
public:
    IRProgram() = default;

    void clear() { functions.clear(); }
    // The reference stays valid only until the next addFunction.
    IRFunction& addFunction(const std::string& name) { return functions.emplace_back(name); }
    const std::vector<IRFunction>& getFunctions() const { return functions; }

    void print(std::ostream& out) const;
    std::string toString() const;

private:
    std::vector<IRFunction> functions;
};
