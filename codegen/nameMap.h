#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A map from names to values for the back end's per-operand lookups: it is
// searched with a view (no string is built to ask), entries sit in one
// vector in insertion order, and the index table is open-addressed with a
// power-of-two size, so a lookup costs a short hash and a few probes.
template <typename Value>
class NameMap {
public:
    using Entry = std::pair<std::string, Value>;

    Value* find(std::string_view name) {
        const std::size_t slot = slotOf(name, hashOf(name));
        return slots.empty() || slots[slot] == EMPTY ? nullptr : &entries[slots[slot]].second;
    }
    const Value* find(std::string_view name) const {
        return const_cast<NameMap*>(this)->find(name);
    }
    bool contains(std::string_view name) const { return find(name) != nullptr; }

    // The position of `name` among the entries, or NOT_FOUND: callers keep
    // more facts about each name in arrays of their own, by that position.
    static constexpr std::uint32_t NOT_FOUND = UINT32_MAX;
    std::uint32_t indexOf(std::string_view name) const {
        return slots.empty() ? NOT_FOUND : slots[slotOf(name, hashOf(name))];
    }

    // The value of `name`, inserted with `value` if the name is new.
    Value& insert(std::string_view name, Value value) {
        const std::uint64_t hash = hashOf(name);
        const std::size_t slot = slotOf(name, hash);
        if (!slots.empty() && slots[slot] != EMPTY) {
            return entries[slots[slot]].second;
        }
        return insertNew(name, hash, slot, std::move(value));
    }

    // Sets the value of `name`, inserting it if it is new.
    void assign(std::string_view name, Value value) {
        const std::uint64_t hash = hashOf(name);
        const std::size_t slot = slotOf(name, hash);
        if (!slots.empty() && slots[slot] != EMPTY) {
            entries[slots[slot]].second = std::move(value);
            return;
        }
        insertNew(name, hash, slot, std::move(value));
    }

    // indexOf for a name whose hash the caller computed with hashOf's steps.
    std::uint32_t findHashed(std::string_view name, std::uint64_t hash) const {
        return slots.empty() ? NOT_FOUND : slots[slotOf(name, hash)];
    }

    // insert for a name whose hash the caller computed with hashOf's steps
    // while reading it; gives the name's position among the entries.
    std::uint32_t insertHashed(std::string_view name, std::uint64_t hash, Value value) {
        const std::size_t slot = slotOf(name, hash);
        if (!slots.empty() && slots[slot] != EMPTY) {
            return slots[slot];
        }
        insertNew(name, hash, slot, std::move(value));
        return static_cast<std::uint32_t>(entries.size() - 1);
    }

    // FNV-1a, one character at a time: names are short.
    static constexpr std::uint64_t HASH_SEED = 14695981039346656037ull;
    static std::uint64_t hashStep(std::uint64_t hash, char c) {
        return (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    static std::uint64_t hashOf(std::string_view name) {
        std::uint64_t hash = HASH_SEED;
        for (char c : name) {
            hash = hashStep(hash, c);
        }
        return hash;
    }

    // Room for `count` names without growing.
    void reserve(std::size_t count) {
        entries.reserve(count);
        hashes.reserve(count);
        if (count * 2 > slots.size()) {
            grow(count);
        }
    }

    void clear() {
        entries.clear();
        hashes.clear();
        slots.clear();
    }
    bool empty() const { return entries.empty(); }
    std::size_t size() const { return entries.size(); }

    // Entries in insertion order; the values may be changed in place.
    std::vector<Entry>& all() { return entries; }
    const std::vector<Entry>& all() const { return entries; }

private:
    static constexpr std::uint32_t EMPTY = NOT_FOUND;

    // The slot that holds `name`, or the empty slot where it would go.
    std::size_t slotOf(std::string_view name, std::uint64_t hash) const {
        if (slots.empty()) {
            return 0;
        }
        const std::size_t mask = slots.size() - 1;
        std::size_t slot = static_cast<std::size_t>(hash) & mask;
        while (slots[slot] != EMPTY &&
               (hashes[slots[slot]] != hash || !equal(entries[slots[slot]].first, name))) {
            slot = (slot + 1) & mask;
        }
        return slot;
    }

    // Equal hashes nearly always mean equal names, which are short: a
    // character loop confirms it without a library call.
    static bool equal(const std::string& key, std::string_view name) {
        if (key.size() != name.size()) {
            return false;
        }
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (key[i] != name[i]) {
                return false;
            }
        }
        return true;
    }

    // `slot` is where slotOf found no entry for the name.
    Value& insertNew(std::string_view name, std::uint64_t hash, std::size_t slot, Value value) {
        if ((entries.size() + 1) * 2 > slots.size()) {
            grow(entries.size() + 1);
            slot = slotOf(name, hash);
        }
        slots[slot] = static_cast<std::uint32_t>(entries.size());
        hashes.push_back(hash);
        entries.emplace_back(std::string(name), std::move(value));
        return entries.back().second;
    }

    // A power of two at least twice `count`, then every entry placed again.
    void grow(std::size_t count) {
        std::size_t size = slots.empty() ? 16 : slots.size();
        while (size < count * 2) {
            size *= 2;
        }
        slots.assign(size, EMPTY);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t index = 0; index < entries.size(); ++index) {
            std::size_t slot = static_cast<std::size_t>(hashes[index]) & mask;
            while (slots[slot] != EMPTY) {
                slot = (slot + 1) & mask;
            }
            slots[slot] = static_cast<std::uint32_t>(index);
        }
    }

    std::vector<Entry> entries;
    std::vector<std::uint64_t> hashes;
    std::vector<std::uint32_t> slots;
};
