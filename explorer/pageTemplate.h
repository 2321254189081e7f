#pragma once

namespace Explorer {

// pageTemplate.html, embedded at build time: the page with the marker
// @PAGE_DATA@ where its JSON goes.
extern const char* const PAGE_TEMPLATE;

} // namespace Explorer
