#pragma once

// Small text helpers of the string pool and the frame layout.
#include <string>

int alignTo(int value, int alignment);
// A quoted IR string literal's characters, its escapes decoded; any other
// text as it is.
std::string unquote(const std::string& text);
// A string as the assembler's .string reads it back.
std::string escapeAssemblyString(const std::string& text);
// The character an IR escape (backslash and `c`) stands for: n, r and t
// are line controls, any other character stands for itself.
char decodeIrEscape(char c);
