# Records the SHA-256 of the built `velmora` beside it as "velmora.sha256", the file the credential
# helper checks its parent against. Run as: cmake -DEXE=... -DIDENTITY=production|qa -DOUT=... -P this
file(SHA256 "${EXE}" digest)
file(WRITE "${OUT}.tmp" "${IDENTITY} ${digest}\n")
# Writable by the owner only: whoever can rewrite the record decides which program is trusted.
file(CHMOD "${OUT}.tmp" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(RENAME "${OUT}.tmp" "${OUT}")
