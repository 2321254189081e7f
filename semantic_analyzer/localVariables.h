#pragma once

// The parameters and locals of one function (one flat scope), each with a
// slot, and how many reads of each the function has.

#include "shared/ast/node.h"

#include <string>
#include <unordered_map>
#include <vector>

class LocalVariables {
public:
    struct Variable {
        // The Parameter, Declarator or ArrayDeclarator.
        const Node* declaration;
        bool isParameter;
        int reads;
    };

    explicit LocalVariables(const Node& function);

    // The slot of a name the function declares, or -1.
    int slotOf(const std::string& name) const;
    const std::vector<Variable>& variables() const { return variables_; }

private:
    void declare(const Node& declaration, bool isParameter);

    std::unordered_map<std::string, int> slots_;
    std::vector<Variable> variables_;
};
