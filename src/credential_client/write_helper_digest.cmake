# Writes the source file that pins the helper's SHA-256 into the program. Run as:
# cmake -DHELPER=<path or empty> -DOUT=<file.cpp> -P this
set(digest "")
if(HELPER AND EXISTS "${HELPER}")
  file(SHA256 "${HELPER}" digest)
endif()
file(WRITE "${OUT}.tmp" "#include \"credential_client/signed_build.hpp\"\nnamespace velmora::credential_client {\nstd::string_view pinned_helper_digest() { return \"${digest}\"; }\n}  // namespace velmora::credential_client\n")
file(RENAME "${OUT}.tmp" "${OUT}")
