#pragma once

#include <string>
#include <string_view>

namespace Explorer {

// Program text as the graph and the page show it. String literals may hold
// any byte, but a Graphviz label and an HTML page take only well-formed
// UTF-8 without control characters: a tab and every valid UTF-8 sequence
// stay as they are, and every other control byte, DEL and any byte outside a
// valid sequence becomes the four characters \xNN.
std::string displayText(std::string_view text);

} // namespace Explorer
