// The environment facts sent with a feedback message. The system version is the `VERSION_ID` of
// the os-release file, kept only when it is a plain version (digits and dots, at most 47 bytes),
// else "unknown": it is shown to support and must not carry anything else.
//
// Pure functions except `feedback_environment`, which reads the file; any thread.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora::feedback_environment {

inline constexpr char kFeedbackWindowText[] = "请在登录或设置页面提交反馈";
inline constexpr char kOsReleaseFile[] = "/etc/os-release";
inline constexpr std::size_t kMaxOsVersionBytes = 47;

// The value of VERSION_ID (quotes removed, surrounding white space trimmed) when it passes the rule;
// "unknown" otherwise or when there is none.
std::string os_version_from_os_release(std::string_view text);

// {os: "macos", arch: "x86_64", osVersion, webviewSource: "system-webkit"} for the windows "main"
// and "settings"; "请在登录或设置页面提交反馈" for any other.
std::expected<nlohmann::json, std::string> feedback_environment(
    std::string_view window, const std::filesystem::path& os_release = kOsReleaseFile);

}  // namespace velmora::feedback_environment
