/*
 * Interns names and spellings: each distinct text looked up gets its position in a list as its
 * number, and a map leads back from text to number. Names are indexed lazily, since adding one
 * only appends it and the next look-up catches the map up. Spellings enter list and map together.
 * Copies keep the numbers but build their own maps.
 */
#include "shared/vornir-cfg/ir-names.h"

#include <utility>

std::uint32_t IRNameTable::number(std::string_view spelling, IRNameKind kind,
                                  IRValueType type) {
    index();
    const auto found = numbers.find(spelling);
    if (found != numbers.end()) {
        IRName& name = names[found->second];
        // A name first met without a type takes the one given now; a known type and the original
        // kind stay.
        if (name.type == IRValueType::None) {
            name.type = type;
        }
        return found->second;
    }
    const std::uint32_t added = add(std::string(spelling), kind, type);
    index();
    return added;
}

// Makes no duplicate check, so the same spelling can be appended twice.
std::uint32_t IRNameTable::add(std::string spelling, IRNameKind kind, IRValueType type) {
    const auto added = static_cast<std::uint32_t>(names.size());
    names.emplace_back(IRName{std::move(spelling), kind, type});
    return added;
}

std::optional<std::uint32_t> IRNameTable::find(std::string_view spelling) const {
    index();
    const auto found = numbers.find(spelling);
    return found == numbers.end() ? std::nullopt : std::optional(found->second);
}

void IRNameTable::index() const {
    for (; indexed < names.size(); ++indexed) {
        // emplace keeps an existing key: with "x" at 3 and 7, look-ups give 3.
        numbers.emplace(names[indexed].spelling, indexed);
    }
}

std::uint32_t IRSpellings::number(std::string_view text) {
    const auto found = numbers.find(text);
    if (found != numbers.end()) {
        return found->second;
    }
    const auto added = static_cast<std::uint32_t>(texts.size());
    numbers.emplace(texts.emplace_back(text), added);
    return added;
}

// A copy indexes its own spellings as its look-ups come.
IRNameTable::IRNameTable(const IRNameTable& other) : names(other.names) {}

IRNameTable& IRNameTable::operator=(const IRNameTable& other) {
    if (this != &other) {
        *this = IRNameTable(other);
    }
    return *this;
}

IRSpellings::IRSpellings(const IRSpellings& other) : texts(other.texts) {
    for (std::uint32_t i = 0; i < texts.size(); ++i) {
        numbers.emplace(texts[i], i);
    }
}

IRSpellings& IRSpellings::operator=(const IRSpellings& other) {
    if (this != &other) {
        *this = IRSpellings(other);
    }
    return *this;
}

bool isTemporarySpelling(std::string_view spelling) {
    // The length test rejects a bare "_t", which the digit search would accept; "_t12" passes,
    // "_t1x" fails.
    return spelling.size() > 2 && spelling.starts_with("_t") &&
           spelling.find_first_not_of("0123456789", 2) == std::string_view::npos;
}
