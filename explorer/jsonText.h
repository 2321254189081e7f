#pragma once

#include <string>
#include <string_view>

namespace Explorer {

// Appends `text` as a JSON string that is safe inside an HTML <script>
// element: besides JSON's own escapes, '<', '>' and '&' are written as \u
// escapes, so no "</script>" or "<!--" can end or change the element. The
// text must be UTF-8 (displayText makes program text so).
void appendJsonString(std::string& out, std::string_view text);

} // namespace Explorer
