// The second, independent road to the service: the system's curl program, for the account
// verification paths only. curl gets a fixed argument list, the body on its standard input, and the
// service settings' CA bundle through CURL_CA_BUNDLE in its environment (the argument list never
// changes for it); its exit code and output become a result or a short code.
//
// `curl_account_request_task` blocks for at most curl's own 25-second limit: run it on the blocking
// pool. The other functions are pure; any thread.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "service_client/network_error.hpp"

namespace velmora::auth_network {

inline constexpr std::string_view kCurlProgram = "/usr/bin/curl";
inline constexpr std::size_t kCurlOutputReadLimit = 262160;
inline constexpr std::size_t kCurlOutputAccepted = 262148;

struct CurlAnswer {
  int status = 0;
  std::string body;
  std::string tag;
};

// The argument list after the program name, ending with the URL (base URL + path).
std::vector<std::string> curl_arguments(std::string_view base_url, std::string_view path);

// The code of an exit other than 0 (a process ended by a signal counts as exit code 1).
service_client::NetworkErrorCode curl_exit_code(int exit_code);

// Output of an exit 0: UTF-8 text whose part after the last line break is a decimal status from 100
// to 599; the body is the text before that line break. Anything else: nothing.
struct CurlOutput {
  int status = 0;
  std::string body;
};
std::expected<CurlOutput, service_client::NetworkErrorCode> parse_curl_output(std::string_view output);

// The environment curl starts with: this process's, with CURL_CA_BUNDLE set to `ca_bundle` when
// it is not empty.
std::vector<std::string> curl_environment(char** current, std::string_view ca_bundle);

// The result, or the code's text ("INVALID_REQUEST", "CLIENT_ERROR", "TLS_ERROR", ...).
std::expected<CurlAnswer, std::string> curl_account_request_task(std::string_view path, std::string_view body,
                                                                 std::string tag);

// The same, against another base URL, CA bundle and program (tests).
struct CurlRoad {
  std::string program;
  std::string base_url;
  std::string ca_bundle;
};
std::expected<CurlAnswer, std::string> curl_account_request(const CurlRoad& road, std::string_view path,
                                                            std::string_view body, std::string tag);

}  // namespace velmora::auth_network
