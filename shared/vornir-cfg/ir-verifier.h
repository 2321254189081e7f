#pragma once

// Checks that a function of the model is well formed: each operation has
// the operands it needs, every reference is to a name or spelling of the
// function, every temporary that a reachable block reads is written
// somewhere, every jump
// goes to a block of the function, and the types that are known agree:
// an operation's operands take one code path, a conversion's are its
// row's.
#include "shared/vornir-cfg/ir-function.h"

#include <string>
#include <vector>

// One message per fault, in the order of the instructions; empty when the
// function is well formed.
std::vector<std::string> verifyFunction(const IRFunction& function);

// Throws std::logic_error naming the first fault, after `stage`.
void requireWellFormed(const IRFunction& function, const std::string& stage);
