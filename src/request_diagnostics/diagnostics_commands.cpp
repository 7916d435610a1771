/*
 * Runs the diagnostics commands: one writes a verdict to the log, two turn the recent log into an
 * account verification report, and one writes the support bundle. The report commands check the
 * window and their argument before touching the log, so a refused call reads nothing. The bundle
 * command takes the account slot's lock first, then loads the snapshot, prepares the folder,
 * gathers the facts and writes the file. Failures come back as text for the user, and a step that
 * fails ends its command unless the value is a mere extra, such as the backup count.
 */
#include "request_diagnostics/diagnostics_commands.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "backup/database_backups.hpp"
#include "diagnostics/log.hpp"
#include "diagnostics/log_reader.hpp"
#include "lib/atomic_file.hpp"
#include "lib/local_time.hpp"
#include "lib/private_folder.hpp"
#include "request_diagnostics/auth_events.hpp"
#include "request_diagnostics/diagnostics_bundle.hpp"
#include "storage/database/storage_error.hpp"
#include "storage/database/store_access.hpp"
#include "storage/load/load_app_data.hpp"

namespace velmora::request_diagnostics {
namespace {

namespace fs = std::filesystem;

bool ends_with_txt(std::string_view path) {
  const fs::path name = fs::path(path).filename();
  // A leading dot makes a hidden name, not an extension (".txt" alone has none).
  const std::string extension = name.extension().string();
  // Four characters is the length of ".txt", so "a.text" and a name without an extension stop
  // here. "a.txt.zip" passes with ".zip" and fails the comparison below.
  if (extension.size() != 4) return false;
  std::string lower = extension;
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes of a UTF-8 name can be where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower == ".txt";
}

// stat follows links, so a link to a folder counts as a folder. A path that does not exist gives
// false, which lets the user name a new file. The copy into a string supplies the terminating zero
// that a string_view lacks.
bool names_folder(std::string_view path) {
  struct stat st{};
  return ::stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Zero also stands for a file that is missing, cannot be examined or is not a regular file, so the
// size is no proof that the database exists.
std::uint64_t file_bytes(const fs::path& file) {
  struct stat st{};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

// Indented by 2 spaces; a damaged text is written with U+FFFD rather than failing the export.
std::string indented(const nlohmann::ordered_json& value) {
  return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string file_error(const std::string& text) {
  return storage::storage_error_message(storage::StorageError::io(text));
}

}  // namespace

void record_auth_result(const fs::path& data_home, std::string_view trace_id, AuthOutcome outcome,
                        std::optional<std::uint16_t> status) {
  if (!is_trace_id(trace_id)) return;
  diagnostics::write_log_line(data_home, "auth.response_processed",
                              nlohmann::json{{"traceId", std::string(trace_id)},
                                             {"outcome", std::string(auth_outcome_text(outcome))},
                                             {"status", status ? nlohmann::json(*status) : nlohmann::json(nullptr)}});
}

std::expected<nlohmann::json, std::string> get_account_verification_diagnostics(
    const fs::path& data_home, std::string_view window, const std::optional<std::string>& trace_prefix) {
  if (window != "main") return std::unexpected(std::string(kVerificationWindowText));
  // An absent prefix is valid and selects the report over all requests; a prefix that is present
  // must pass the check, even when it is empty.
  if (trace_prefix && !is_trace_prefix(*trace_prefix)) return std::unexpected(std::string(kInvalidTracePrefixText));
  const auto records = diagnostics::collect_recent_logs(data_home, kAuthLogWindow);
  return nlohmann::json(account_verification_report(records, trace_prefix, lib::rfc3339_local_now()));
}

bool is_diagnostics_txt_path(std::string_view path) {
  // The emptiness test comes first because front() on an empty view is undefined. An existing
  // regular file passes, so an export may replace it.
  return !path.empty() && path.front() == '/' && !names_folder(path) && ends_with_txt(path);
}

std::expected<void, std::string> export_auth_diagnostics(const fs::path& data_home, std::string_view window,
                                                         std::string_view path) {
  if (window != "main") return std::unexpected(std::string(kExportWindowText));
  if (!is_diagnostics_txt_path(path)) return std::unexpected(std::string(kExportPathText));
  const auto records = diagnostics::collect_recent_logs(data_home, kAuthLogWindow);
  const auto report = account_verification_report(records, std::nullopt, lib::rfc3339_local_now());
  if (auto written = lib::write_text_atomically(fs::path(path), indented(report)); !written) {
    return std::unexpected(kExportWriteFailedText + written.error());
  }
  return {};
}

std::expected<std::string, std::string> export_diagnostics(storage::GuardedAccountSlot& slot,
                                                           const fs::path& data_home) {
  // The guard lives until the function returns. `store` refers into the slot it protects, so the
  // reference must not be used after the guard is gone.
  auto guard = storage::lock_store_for_write(slot);
  if (!guard) return std::unexpected(std::move(guard.error()));
  storage::AccountStore& store = *(*guard)->store;
  auto snapshot = storage::load::load_app_data(store);
  if (!snapshot) return std::unexpected(storage::storage_error_message(snapshot.error()));

  const fs::path folder = store.data_directory / "exports";
  if (auto made = lib::make_private_folder(folder); !made) return std::unexpected(file_error(made.error()));

  // One instant serves both `generated_at` and the file name, so the two agree even if the export
  // takes a while.
  const auto now = std::chrono::system_clock::now();
  BundleFacts facts;
  facts.generated_at = lib::rfc3339_local(now);
  // A backup list that cannot be read leaves the count at 0 and the export goes on; the bundle
  // does not tell this apart from having no automatic backups.
  if (auto backups = backup::list_database_backups(store.data_directory)) {
    facts.automatic_backups = static_cast<std::size_t>(
        std::count_if(backups->begin(), backups->end(), [](const auto& b) { return b.automatic; }));
  }
  facts.database_bytes = file_bytes(store.data_directory / "velmora.db");
  // The log belongs to `data_home`, while the database, backups and exports belong to the store's
  // own directory.
  facts.recent_events = diagnostics::collect_recent_logs(data_home, kBundleEventLimit);

  const fs::path file = folder / diagnostics_bundle_file_name(now);
  if (auto written = lib::write_text_atomically(file, indented(diagnostics_bundle(*snapshot, facts))); !written) {
    return std::unexpected(file_error(written.error()));
  }
  return file.string();
}

}  // namespace velmora::request_diagnostics
