#pragma once

// A function's names and spellings, each numbered once as it is first
// met. Instructions refer to them by number; the spellings stay in place
// (a deque never moves what it holds), so a view of one lives as long as
// the table.
#include "shared/vornir-cfg/ir-instruction.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

enum class IRNameKind : std::uint8_t { Local, Parameter, Temporary };

struct IRName {
    std::string spelling;
    IRNameKind kind = IRNameKind::Local;
    // The value's type (an array's element type); None when not known.
    IRValueType type = IRValueType::None;
};

class IRNameTable {
public:
    IRNameTable() = default;
    // A copy's look-up views its own spellings.
    IRNameTable(const IRNameTable& other);
    IRNameTable& operator=(const IRNameTable& other);
    IRNameTable(IRNameTable&&) = default;
    IRNameTable& operator=(IRNameTable&&) = default;

    // The number of the name spelled so, added with this kind and type if
    // it is new; a known name whose type was not known takes `type`.
    std::uint32_t number(std::string_view spelling, IRNameKind kind, IRValueType type);
    // The number of a name the table does not hold yet, such as a fresh
    // temporary: nothing is looked up.
    std::uint32_t add(std::string spelling, IRNameKind kind, IRValueType type);
    const IRName& operator[](std::uint32_t number) const { return names[number]; }
    std::size_t size() const { return names.size(); }
    // The number of the name spelled so, if the table has it.
    std::optional<std::uint32_t> find(std::string_view spelling) const;

private:
    // Brings the index up to date with the names added since the last
    // look-up; a table nobody looks up by spelling never hashes one.
    void index() const;

    std::deque<IRName> names;
    // Spellings to numbers, for the first `indexed` names.
    mutable std::unordered_map<std::string_view, std::uint32_t> numbers;
    mutable std::uint32_t indexed = 0;
};

// The texts instructions spell out that are no names: literals as written
// (quotes, escapes and all) and callees.
class IRSpellings {
public:
    IRSpellings() = default;
    IRSpellings(const IRSpellings& other);
    IRSpellings& operator=(const IRSpellings& other);
    IRSpellings(IRSpellings&&) = default;
    IRSpellings& operator=(IRSpellings&&) = default;

    std::uint32_t number(std::string_view text);
    std::string_view operator[](std::uint32_t number) const { return texts[number]; }
    std::size_t size() const { return texts.size(); }

private:
    std::deque<std::string> texts;
    std::unordered_map<std::string_view, std::uint32_t> numbers;
};

// What a function's instructions refer to. It lives on the heap, owned by
// its function, so that blocks can point at it while the function moves.
struct IRFunctionTables {
    IRNameTable names;
    IRSpellings spellings;
};

// An instruction as IR text, as the lowering has always written it: the
// dump's line without its indent.
std::string instructionText(const IRFunctionTables& tables, const IRInstruction& instruction);
// An operand's text: a name, a literal as written, or name[index].
std::string_view operandText(const IRFunctionTables& tables, const IRRef& operand);

// Whether a spelling is of the lowering's temporaries: "_t" and digits.
bool isTemporarySpelling(std::string_view spelling);
