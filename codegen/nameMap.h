#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

    // What a probe compares before the name itself: a hash of the whole
    // name, its first eight bytes (the first byte lowest) and its length.
    // Names are short, so for nearly all of them equal keys mean equal names.
    struct Key {
        std::uint64_t hash;
        std::uint64_t prefix;
        std::size_t length;
    };

    // The key of `name`, of which `readable` bytes from its start may be
    // read (at least its size): with eight readable bytes the prefix is one
    // load instead of a loop.
    static Key keyOf(std::string_view name, std::size_t readable) {
        const std::size_t size = name.size();
        const std::uint64_t prefix = loadUpTo8(name.data(), size < 8 ? size : 8, readable);
        std::uint64_t hash = (prefix ^ (size * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
        for (std::size_t at = 8; at < size; at += 8) {
            const std::size_t count = size - at < 8 ? size - at : 8;
            hash = (hash ^ loadUpTo8(name.data() + at, count, readable - at)) *
                   0x94D049BB133111EBull;
        }
        return {hash ^ (hash >> 31), prefix, size};
    }
    static Key keyOf(std::string_view name) { return keyOf(name, name.size()); }

    Value* find(std::string_view name) {
        const std::uint32_t position = indexOf(name);
        return position == NOT_FOUND ? nullptr : &entries[position].second;
    }
    const Value* find(std::string_view name) const {
        return const_cast<NameMap*>(this)->find(name);
    }
    bool contains(std::string_view name) const { return find(name) != nullptr; }

    // The position of `name` among the entries, or NOT_FOUND: callers keep
    // more facts about each name in arrays of their own, by that position.
    static constexpr std::uint32_t NOT_FOUND = UINT32_MAX;
    std::uint32_t indexOf(std::string_view name) const { return findKeyed(name, keyOf(name)); }

    // indexOf for a name whose key the caller has.
    std::uint32_t findKeyed(std::string_view name, const Key& key) const {
        return slots.empty() ? NOT_FOUND : slots[slotOf(name, key)];
    }

    // The value of `name`, inserted with `value` if the name is new.
    Value& insert(std::string_view name, Value value) {
        return entries[insertKeyed(name, keyOf(name), std::move(value))].second;
    }

    // insert for a name whose key the caller has; gives the name's position
    // among the entries.
    std::uint32_t insertKeyed(std::string_view name, const Key& key, Value value) {
        std::size_t slot = slotOf(name, key);
        if (!slots.empty() && slots[slot] != EMPTY) {
            return slots[slot];
        }
        if ((entries.size() + 1) * 2 > slots.size()) {
            grow(entries.size() + 1);
            slot = slotOf(name, key);
        }
        slots[slot] = static_cast<std::uint32_t>(entries.size());
        keys.push_back(key);
        entries.emplace_back(std::string(name), std::move(value));
        return static_cast<std::uint32_t>(entries.size() - 1);
    }

    // Sets the value of `name`, inserting it if it is new.
    void assign(std::string_view name, Value value) {
        const Key key = keyOf(name);
        const std::uint32_t position = findKeyed(name, key);
        if (position != NOT_FOUND) {
            entries[position].second = std::move(value);
            return;
        }
        insertKeyed(name, key, std::move(value));
    }

    // Room for `count` names without growing.
    void reserve(std::size_t count) {
        entries.reserve(count);
        keys.reserve(count);
        if (count * 2 > slots.size()) {
            grow(count);
        }
    }

    void clear() {
        entries.clear();
        keys.clear();
        slots.clear();
    }
    bool empty() const { return entries.empty(); }
    std::size_t size() const { return entries.size(); }

    // The key of the entry at `position`.
    const Key& keyAt(std::uint32_t position) const { return keys[position]; }

    // Entries in insertion order; the values may be changed in place.
    std::vector<Entry>& all() { return entries; }
    const std::vector<Entry>& all() const { return entries; }

private:
    static constexpr std::uint32_t EMPTY = NOT_FOUND;

    // `count` (at most 8) bytes from `from` as one word, the first byte
    // lowest, zero-padded; `readable` bytes from `from` may be read.
    static std::uint64_t loadUpTo8(const char* from, std::size_t count, std::size_t readable) {
        std::uint64_t word = 0;
        if (readable >= 8) {
            std::memcpy(&word, from, 8);
            if constexpr (std::endian::native == std::endian::big) {
                word = __builtin_bswap64(word);
            }
            return count == 8 ? word : word & ((std::uint64_t{1} << (8 * count)) - 1);
        }
        for (std::size_t i = 0; i < count; ++i) {
            word |= std::uint64_t{static_cast<unsigned char>(from[i])} << (8 * i);
        }
        return word;
    }

    // The slot that holds `name`, or the empty slot where it would go.
    std::size_t slotOf(std::string_view name, const Key& key) const {
        if (slots.empty()) {
            return 0;
        }
        const std::size_t mask = slots.size() - 1;
        std::size_t slot = static_cast<std::size_t>(key.hash) & mask;
        while (slots[slot] != EMPTY && !equal(slots[slot], name, key)) {
            slot = (slot + 1) & mask;
        }
        return slot;
    }

    // The first eight bytes and the length decide for names that short;
    // longer ones compare the rest.
    bool equal(std::uint32_t position, std::string_view name, const Key& key) const {
        const Key& known = keys[position];
        if (known.hash != key.hash || known.prefix != key.prefix || known.length != key.length) {
            return false;
        }
        return name.size() <= 8 ||
               std::memcmp(entries[position].first.data() + 8, name.data() + 8, name.size() - 8) ==
                   0;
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
            std::size_t slot = static_cast<std::size_t>(keys[index].hash) & mask;
            while (slots[slot] != EMPTY) {
                slot = (slot + 1) & mask;
            }
            slots[slot] = static_cast<std::uint32_t>(index);
        }
    }

    std::vector<Entry> entries;
    std::vector<Key> keys;
    std::vector<std::uint32_t> slots;
};
