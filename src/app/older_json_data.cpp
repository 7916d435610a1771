#include "app/older_json_data.hpp"

#include <system_error>

#include <nlohmann/json.hpp>

#include "diagnostics/log.hpp"
#include "storage/database/schema.hpp"
#include "storage/database/store_queries.hpp"

namespace velmora::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDataFolderName = "data";
constexpr const char* kLegacyImportedKey = "legacy_imported";

// The kind only: the detail of an import failure can quote the older files' content.
const char* error_kind_name(storage::StorageErrorKind kind) {
  switch (kind) {
    case storage::StorageErrorKind::Database: return "database";
    case storage::StorageErrorKind::Io: return "io";
    case storage::StorageErrorKind::Json: return "json";
    case storage::StorageErrorKind::InvalidLegacyDirectory: return "invalid_legacy_directory";
    case storage::StorageErrorKind::InvalidBackup: return "invalid_backup";
    case storage::StorageErrorKind::InvalidImport: return "invalid_import";
    case storage::StorageErrorKind::EmptyOverwriteRefused: return "empty_overwrite_refused";
  }
  return "unknown";
}

bool is_folder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

}  // namespace

std::optional<fs::path> running_program_folder() {
  std::error_code ec;
  const auto program = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !program.has_parent_path()) return std::nullopt;
  return program.parent_path();
}

std::vector<fs::path> older_json_candidates(const std::optional<fs::path>& program_folder) {
  if (!program_folder || program_folder->empty()) return {};
  const fs::path resources = (*program_folder / ".." / "share" / "velmora").lexically_normal();
  return {*program_folder / kDataFolderName, resources / kDataFolderName};
}

std::expected<void, std::string> import_older_json_data(storage::AccountStore& store,
                                                        const std::vector<fs::path>& candidates,
                                                        const LegacyJsonImport& import_legacy_json,
                                                        const fs::path& data_home) {
  auto empty = storage::count_todos_and_categories(store);
  if (!empty) return std::unexpected(storage::storage_error_message(empty.error()));
  if (!*empty) return {};
  auto imported_before = storage::get_app_meta(store, kLegacyImportedKey);
  if (!imported_before) return std::unexpected(storage::storage_error_message(imported_before.error()));
  if (imported_before->has_value() || !import_legacy_json) return {};

  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (!is_folder(candidates[i])) continue;
    auto imported = import_legacy_json(store, candidates[i]);
    if (!imported) {
      diagnostics::write_log_line(data_home, "storage.legacy_import_failed",
                                  nlohmann::json{{"candidate", i}, {"kind", error_kind_name(imported.error().kind)}});
      continue;
    }
    if (*imported) return {};
  }
  return {};
}

}  // namespace velmora::app
