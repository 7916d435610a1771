// The bodies of the diagnostics commands: the web UI's verdicts recorded in the log, the account
// events read back (as a report, or exported to a text file the user chose), and the support
// bundle written into the account data space. The log is read through diagnostics::log_reader and
// is never a reason to fail: a missing or damaged log gives fewer events.
//
// Threading: any thread; export_diagnostics holds the account slot's lock while it reads and writes.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "request_diagnostics/auth_outcome.hpp"
#include "storage/database/account_slot.hpp"

namespace velmora::request_diagnostics {

inline constexpr char kVerificationWindowText[] = "请在主面板反馈账号验证问题";
inline constexpr char kInvalidTracePrefixText[] = "诊断编号无效";
inline constexpr char kExportWindowText[] = "请在主面板导出诊断";
inline constexpr char kExportPathText[] = "请选择诊断 TXT 文件的保存位置";
inline constexpr char kExportWriteFailedText[] = "无法保存诊断文件，请选择其他保存位置：";

// Logs "auth.response_processed" {traceId, outcome, status} when `trace_id` is 32 hexadecimal
// digits; otherwise writes nothing.
void record_auth_result(const std::filesystem::path& data_home, std::string_view trace_id, AuthOutcome outcome,
                        std::optional<std::uint16_t> status);

// The account verification report of the window "main", for one request (a prefix of 8 or 32
// hexadecimal digits) or for all.
std::expected<nlohmann::json, std::string> get_account_verification_diagnostics(
    const std::filesystem::path& data_home, std::string_view window, const std::optional<std::string>& trace_prefix);

// An absolute path, not an existing folder, ending in ".txt" in any letter case.
bool is_diagnostics_txt_path(std::string_view path);

// Writes the whole account verification report, indented by 2 spaces, over `path`.
std::expected<void, std::string> export_auth_diagnostics(const std::filesystem::path& data_home,
                                                         std::string_view window, std::string_view path);

// Writes the support bundle into `exports` of the account data space; the written file's path.
std::expected<std::string, std::string> export_diagnostics(storage::GuardedAccountSlot& slot,
                                                           const std::filesystem::path& data_home);

}  // namespace velmora::request_diagnostics
