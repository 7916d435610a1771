/*
 * Answers a request path from the compressed asset table. The path loses its query, is checked for
 * climbing segments and is resolved to an entry; the entry is then decompressed and, for HTML,
 * given a policy. The functions only read the table, and each answer owns its strings.
 */
#include <brotli/decode.h>

#include <algorithm>
#include <vector>

#include "manifest/manifest.hpp"

namespace velmora::manifest {
namespace {

const AssetEntry* find_entry(const AssetTable& table, std::string_view path) {
  // Needs the entries in byte order of their paths; in an unsorted table existing files could be
  // missed.
  auto it = std::lower_bound(table.entries.begin(), table.entries.end(), path,
                             [](const AssetEntry& entry, std::string_view key) { return entry.path < key; });
  if (it == table.entries.end() || it->path != path) return nullptr;
  return &*it;
}

// The asset table holds no ".." entries, but a path that climbs must never be answered by a
// fall-back page either: it is not a path of the app.
bool has_parent_segment(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    // Only a whole segment counts: "/a/../b" is refused, "/a..b" is not.
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// The path that answers the request after the fall-backs, or null.
const AssetEntry* resolve(const AssetTable& table, std::string path) {
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  if (path == "/") path = "/index.html";
  if (const AssetEntry* entry = find_entry(table, path)) return entry;
  if (const AssetEntry* entry = find_entry(table, path + ".html")) return entry;
  // For "/help/" the tries are "/help/", "/help/.html", "/help/index.html" and "/index.html".
  // Without the trimming, the third would be "/help//index.html".
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (const AssetEntry* entry = find_entry(table, folder + "/index.html")) return entry;
  return find_entry(table, "/index.html");
}

std::optional<std::string> decompress(const AssetEntry& entry) {
  std::string body(entry.original_size, '\0');
  if (entry.original_size == 0) return body;
  // Goes in as the buffer's capacity and comes out as the bytes written, so output longer or
  // shorter than the recorded size is rejected.
  std::size_t decoded = entry.original_size;
  const auto result = BrotliDecoderDecompress(entry.size, entry.data, &decoded, reinterpret_cast<std::uint8_t*>(body.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.original_size) return std::nullopt;
  return body;
}

bool is_html(std::string_view mime) { return mime.starts_with("text/html"); }

std::string page_policy(const AssetTable& table, std::string_view service_origin) {
  std::string policy = configured_csp(service_origin);
  // The configured policy has no script-src; the digests of the build's scripts make one.
  if (!table.script_digests.empty()) {
    // The leading semicolon closes connect-src. With no digests, scripts fall under default-src
    // 'self'.
    policy.append("; script-src 'self'");
    for (std::string_view digest : table.script_digests) {
      policy.append(" '").append(digest).append("'");
    }
  }
  return policy;
}

}  // namespace

std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path,
                                       std::string_view service_origin) {
  // Cut before the segment check, so ".." inside a query does not refuse the request.
  const std::size_t cut = request_path.find_first_of("?#");
  if (cut != std::string_view::npos) request_path = request_path.substr(0, cut);
  if (has_parent_segment(request_path)) return std::nullopt;

  const AssetEntry* entry = resolve(table, std::string(request_path));
  if (entry == nullptr) return std::nullopt;
  auto body = decompress(*entry);
  if (!body) return std::nullopt;

  // Reports the entry's own path: a request for "/" yields "/index.html".
  ServedAsset served{std::string(entry->path), std::string(entry->mime), std::move(*body), std::nullopt};
  if (is_html(entry->mime)) served.content_security_policy = page_policy(table, service_origin);
  return served;
}

}  // namespace velmora::manifest
