#pragma once

// Reads of a local that some path from the function's entry reaches without
// passing an assignment of it (its declaration or an `x = ...`). With one
// flat scope per function a local declared inside a branch stays visible
// after it, where on the other paths it holds 0.

#include "semantic_analyzer/flowCompletion.h"
#include "semantic_analyzer/localVariables.h"
#include "shared/ast/node.h"

#include <vector>

// The first such read of each local (its Identifier), in source order.
std::vector<const Node*> readsBeforeAssignment(const Node& function,
                                               const LocalVariables& locals,
                                               const FlowCompletion& completion);
