#pragma once

// What the tail recursion pass must know of a function before it makes a
// loop of it.
#include "optimizer/function.h"

#include <functional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Optimizer {

// Whether control cannot go on past an instruction of this form.
bool endsPath(IRForm form);
// The names the instruction reads and the one it writes, by text, as
// forEachNameRead and writtenName give their numbers: the names the tail
// recursion pass writes have none until it numbers the function again.
void forEachNameReadText(const StructuredInstruction& instruction,
                         const std::function<void(std::string_view)>& visit);
const std::string_view* writtenNameText(const StructuredInstruction& instruction);
// Whether some instruction calls the function itself.
bool callsItself(const Function& function);
// The names of the entry block's leading `param` lines, in order.
std::vector<std::string_view> parameterNames(const Function& function);
// Whether some jump goes to the entry block.
bool jumpsToEntry(const Function& function);
// Whether some path reads a name before anything writes it: such a name
// starts at zero in every call, which a loop would not repeat.
bool readsBeforeWriting(const Function& function);
// The names whose values are certainly of an integer type: int and
// character parameters, and what is computed from them. A name has one
// type in its function and both operands of an operator share it.
std::unordered_set<std::string_view> integerNames(const Function& function);

} // namespace Optimizer
