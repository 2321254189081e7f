#pragma once

// Checks that a function of the model is well formed: each operation has
// the operands it needs, every reference is to a name or spelling of the
// function, every temporary that a reachable block reads is written
// somewhere, every jump
// goes to a block of the function, and the types that are known agree:
// an operand's is its name's, an operation's operands take one code path
// and its result the path the operation gives, a condition and an index
// are on the integer path, a conversion's types are its row's.
#include "shared/vornir-cfg/ir-function.h"

#include <string>
#include <vector>

// Whether every name and every operand must have a type (the model the
// compiler builds), or only the known ones are checked (IR read from text).
enum class IRTyping { Known, Complete };

// One message per fault, in the order of the instructions; empty when the
// function is well formed.
std::vector<std::string> verifyFunction(const IRFunction& function,
                                        IRTyping typing = IRTyping::Known);

// Throws std::logic_error naming the first fault, after `stage`.
void requireWellFormed(const IRFunction& function, const std::string& stage,
                       IRTyping typing = IRTyping::Known);
