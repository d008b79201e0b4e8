# cmake -DINPUT=file -DOUTPUT=source.cpp -DNAME=symbol -P EmbedFile.cmake
# Writes a C++ source holding the file's bytes as `extern const unsigned char NAME[]` and its size
# as `extern const std::size_t NAME_size`.
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n  " bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Made from ${INPUT} at build time.\n#include <cstddef>\n"
  "extern const unsigned char ${NAME}[] = {\n  ${bytes}\n};\n"
  "extern const std::size_t ${NAME}_size = ${size};\n")
