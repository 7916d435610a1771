// The application's fixed description: identity, the window "main" as created at start-up, the
// content security policy, the embedded web UI (asset table) and the grant of the shell's own
// window operations to pages. Pure data and pure functions; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/windows.hpp"

namespace velmora::manifest {

inline constexpr std::string_view kProductName = "Pemblor";
inline constexpr std::string_view kVersion = "1.0.33";
inline constexpr std::string_view kIdentifier = "cn.velmora.desktop";
inline constexpr std::string_view kDescription = "钉在桌面上的轻量Pemblor";
inline constexpr std::string_view kPackageName = "velmora";

// The app's own scheme and origin: pages are served as velmora://app/<path>.
inline constexpr std::string_view kAppScheme = "velmora";
inline constexpr std::string_view kAppOrigin = "velmora://app";
inline constexpr std::string_view kNoteImageScheme = "note-image";
inline constexpr std::string_view kNoteExportImageScheme = "note-export-image";

// "main": hidden at creation, centred, 480 x 680, minimum 56 x 200, not resizable, frameless,
// transparent, no shadow, title "Pemblor", page "index.html" without a query.
platform::WindowOptions main_window_options();

// The https origin of the service API host (service settings, port included), e.g. "https://api.example.cn".
std::string_view service_origin();

// The configured policy: four directives, followed by one blank and the service origin.
std::string configured_csp(std::string_view service_origin);

// One file of the web build, brotli-compressed.
struct AssetEntry {
  std::string_view path;  // begins with "/"
  std::string_view mime;
  const std::uint8_t* data;
  std::size_t size;
  std::size_t original_size;
};

struct AssetTable {
  std::span<const AssetEntry> entries;          // sorted by path
  std::span<const std::string_view> script_digests;  // "sha256-<base64>" of every script file
};

// The table compiled into the program (generated from the web build).
const AssetTable& embedded_assets();

// The default window icon: a 256 x 256 RGBA PNG compiled into the program.
std::span<const std::uint8_t> default_window_icon_png();

struct ServedAsset {
  std::string path;  // the asset that answered, after the fall-backs
  std::string mime;
  std::string body;  // decompressed
  std::optional<std::string> content_security_policy;  // HTML pages only
};

// Serves a request path of the app scheme: "/" means index.html; a missing path is tried with
// ".html", then "/index.html", then "index.html" itself. A query or fragment is ignored; a path
// with a ".." segment is not found. HTML pages get the policy with a `script-src` of 'self' and
// the script digests (as quoted hash sources). nullopt: not found (or a corrupt entry).
std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path,
                                       std::string_view service_origin);

// The capability of the shell's own operations: window label patterns and granted operations.
inline constexpr std::size_t kGrantedOperationCount = 131;
bool window_label_granted(std::string_view label);
bool operation_granted(std::string_view operation);
// Every granted operation, sorted.
std::span<const std::string_view> granted_operations();

}  // namespace velmora::manifest
