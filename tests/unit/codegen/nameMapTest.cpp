// The back end's name map: lookups by view, keys read in one load where the
// caller allows it, and entries in insertion order.
#include "codegen/nameMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Names that share long prefixes, differ only in their ninth byte or later,
// or are prefixes of each other: the cases a key of the first eight bytes
// and the length must still tell apart.
const std::vector<std::string>& trickyNames() {
    static const std::vector<std::string> names = {
        "", "a", "ab", "abc", "_t1", "_t10", "_t100", "_t1000", "abcdefg", "abcdefgh",
        "abcdefghi", "abcdefghj", "abcdefgh_1", "abcdefgh_2", "abcdefghabcdefgh",
        "abcdefghabcdefghX", "abcdefghabcdefghY", "B12", "x\x80y", "very_long_variable_name"};
    return names;
}

TEST(NameMap, KeyIsTheSameWhateverFollowsTheName) {
    for (const std::string& name : trickyNames()) {
        const NameMap<int>::Key alone = NameMap<int>::keyOf(name);
        // The same name at the start of longer texts, read with the whole
        // rest of each text allowed.
        for (const std::string& after : {std::string(" = 1"), std::string("zzzzzzzzzzzzzzzz"),
                                         std::string(16, '\0')}) {
            const std::string text = name + after;
            const NameMap<int>::Key inText =
                NameMap<int>::keyOf(std::string_view(text).substr(0, name.size()), text.size());
            EXPECT_EQ(inText.hash, alone.hash) << "name [" << name << "] before [" << after << "]";
            EXPECT_EQ(inText.prefix, alone.prefix) << "name [" << name << "]";
        }
    }
}

TEST(NameMap, FindsEveryNameAndOnlyThose) {
    NameMap<int> map;
    const std::vector<std::string>& names = trickyNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(map.insertKeyed(names[i], NameMap<int>::keyOf(names[i]), static_cast<int>(i)),
                  i);
    }
    ASSERT_EQ(map.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_NE(map.find(names[i]), nullptr) << names[i];
        EXPECT_EQ(*map.find(names[i]), static_cast<int>(i)) << names[i];
        EXPECT_EQ(map.indexOf(names[i]), i);
        EXPECT_EQ(map.all()[i].first, names[i]);
    }
    for (const char* absent : {"abcd", "abcdefghk", "abcdefgh_3", "abcdefghabcdefghZ", "_t2"}) {
        EXPECT_EQ(map.find(absent), nullptr) << absent;
        EXPECT_EQ(map.indexOf(absent), NameMap<int>::NOT_FOUND) << absent;
    }
}

TEST(NameMap, InsertKeepsTheFirstValueAndAssignReplacesIt) {
    NameMap<int> map;
    EXPECT_EQ(map.insert("x", 1), 1);
    EXPECT_EQ(map.insert("x", 2), 1);
    map.assign("x", 3);
    map.assign("y", 4);
    EXPECT_EQ(*map.find("x"), 3);
    EXPECT_EQ(*map.find("y"), 4);
    EXPECT_EQ(map.size(), 2u);
}

TEST(NameMap, GrowsWithoutLosingNames) {
    NameMap<int> map;
    for (int i = 0; i < 5000; ++i) {
        map.insert("_t" + std::to_string(i), i);
    }
    for (int i = 0; i < 5000; ++i) {
        const int* value = map.find("_t" + std::to_string(i));
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(*value, i);
    }
    EXPECT_EQ(map.find("_t5000"), nullptr);
}

} // namespace
