# Writes OUTPUT, a C++ source defining `const char* const NAME` as the text
# of INPUT, so a file of the library (the page template) can be edited as
# what it is and still be part of the compiler.
file(READ ${INPUT} text)
set(delimiter "VORN_EMBEDDED")
string(FIND "${text}" ")${delimiter}" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw-string delimiter )${delimiter}")
endif()
file(WRITE ${OUTPUT}
  "// Generated from ${INPUT}; edit that file instead.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace Explorer {\n\n"
  "const char* const ${NAME} = R\"${delimiter}(${text})${delimiter}\";\n\n"
  "} // namespace Explorer\n")
