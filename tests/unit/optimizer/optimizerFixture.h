#pragma once

// Runs one pass, or the whole pipeline, over a function written as IR text
// and gives back the function's text.
#include "optimizer/function.h"
#include "optimizer/passes.h"

#include <gtest/gtest.h>

#include <string>

using Pass = bool (*)(Optimizer::Function&);

inline std::string afterPass(Pass pass, const std::string& text) {
    Optimizer::Function function = Optimizer::parseFunction("f", text);
    pass(function);
    return Optimizer::functionText(function);
}

inline std::string optimized(const std::string& text) {
    Optimizer::Function function = Optimizer::parseFunction("f", text);
    Optimizer::optimizeFunction(function);
    return Optimizer::functionText(function);
}
