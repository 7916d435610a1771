# Writes a C++ source that defines `manifest::<SYMBOL>()` returning the bytes of INPUT.
# Usage: cmake -DINPUT=... -DOUTPUT=... -DSYMBOL=... -P embed_file.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}.\n#include <cstdint>\n#include <span>\n\n"
  "namespace velmora::manifest {\nnamespace {\nconst std::uint8_t kBytes[] = {${bytes}};\n}\n"
  "std::span<const std::uint8_t> ${SYMBOL}() { return kBytes; }\n}  // namespace velmora::manifest\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
