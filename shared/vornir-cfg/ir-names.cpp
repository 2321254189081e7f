#include "shared/vornir-cfg/ir-names.h"

std::uint32_t IRNameTable::number(std::string_view spelling, IRNameKind kind,
                                  IRValueType type) {
    const auto found = numbers.find(spelling);
    if (found != numbers.end()) {
        IRName& name = names[found->second];
        if (name.type == IRValueType::None) {
            name.type = type;
        }
        return found->second;
    }
    const auto added = static_cast<std::uint32_t>(names.size());
    const IRName& name = names.emplace_back(IRName{std::string(spelling), kind, type});
    numbers.emplace(name.spelling, added);
    return added;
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

IRNameTable::IRNameTable(const IRNameTable& other) : names(other.names) {
    for (std::uint32_t i = 0; i < names.size(); ++i) {
        numbers.emplace(names[i].spelling, i);
    }
}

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
    return spelling.size() > 2 && spelling.starts_with("_t") &&
           spelling.find_first_not_of("0123456789", 2) == std::string_view::npos;
}
