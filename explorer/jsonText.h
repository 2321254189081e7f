#pragma once

#include <string>
#include <string_view>

namespace Explorer {

// Appends `text` as a JSON string that is safe inside an HTML <script>
// element: besides JSON's own escapes, "</" is written "<\/" and "<!" as
// "\u003c!", so no "</script>" can end the element and no "<!--" change how
// it is read. The text must be UTF-8 (displayText makes program text so).
void appendJsonString(std::string& out, std::string_view text);

} // namespace Explorer
