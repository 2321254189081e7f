#pragma once

// Which names, and which elements of short arrays, some path through a
// function can read before anything writes them: only those need to start
// at zero. A name is assigned at a block's start when every path that
// reaches it has written it.
#include "shared/vornir-cfg/flow-graph.h"

#include <cstdint>
#include <span>
#include <vector>

// Arrays longer than this are tracked as a whole: always read first.
constexpr int MAX_TRACKED_ARRAY = 64;
// The element of an array too long to track: every one.
constexpr int WHOLE_ARRAY = -1;

// A name (its number in the function's table), or one element of an array,
// that may be read before it is written.
struct NameReadFirst {
    std::uint32_t name;
    // The element (0 for a scalar), or WHOLE_ARRAY.
    int element;

    bool operator==(const NameReadFirst&) const = default;
};

// What may be read before it is written, by name then element, over the
// graph's blocks. arrayLengths[name] is an array's length, 0 for a scalar;
// a name past its end is a scalar.
std::vector<NameReadFirst> namesReadBeforeWritten(const FlowGraph& graph,
                                                  std::span<const int> arrayLengths);
