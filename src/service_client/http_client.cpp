/*
 * Performs HTTPS requests over libcurl with one easy handle per client, and follows redirects
 * itself instead of leaving them to libcurl. build_client sets the options that last for the
 * handle's life; send_request sets the rest for each hop, runs the transfer and gathers headers
 * and body through callbacks into a HopState on its stack. A redirect is put to
 * follow_service_redirect and either starts another hop under the same deadline or is returned as
 * the answer. Failures become a TransportError that tells how far the hop got and why it ended.
 */
#include "service_client/http_client.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string_view>

#include <curl/curl.h>

#include "service_client/service_hosts.hpp"

namespace velmora::service_client {
namespace {

// The global set-up has to finish before the first handle is made; call_once makes concurrent
// first callers wait for it.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool iequals(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Line ends are cut only at the back: libcurl hands over header lines with their CR LF, and the
// blank line that closes the headers must come out empty.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// What one hop of the exchange collects from libcurl's callbacks.
struct HopState {
  std::size_t cap = 0;
  std::string body;
  Headers headers;
  long header_status = 0;
  // With connected, this tells transport_error which stage a failed hop had reached.
  bool headers_done = false;
  bool connected = false;
  bool too_large = false;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& hop = *static_cast<HopState*>(user);
  const std::size_t bytes = size * count;
  // Tested before appending, so the body never grows past the cap, while one of exactly the cap is
  // accepted: with a cap of 10 and 8 bytes held, a chunk of 2 fits and a chunk of 3 ends the
  // transfer.
  if (hop.body.size() + bytes > hop.cap) {
    hop.too_large = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  hop.body.append(data, bytes);
  return bytes;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& hop = *static_cast<HopState*>(user);
  const std::size_t bytes = size * count;
  const std::string_view line(data, bytes);
  if (line.starts_with("HTTP/")) {
    // A new answer (after an interim 1xx): only the last one's headers count.
    hop.headers.clear();
    hop.headers_done = false;
    const auto space = line.find(' ');
    // Takes the three characters after the first space, so "HTTP/1.1 404 Not Found" gives 404; a
    // line without a space gives 0.
    hop.header_status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
  } else if (trim(line).empty()) {
    // An interim 1xx answer closes with a blank line too, and must not count as the final headers.
    if (hop.header_status >= 200) hop.headers_done = true;
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    // Split at the first colon only, so a value such as "10:30" keeps its own.
    hop.headers.emplace_back(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
  }
  // Any other count would make libcurl abort, so lines that were ignored are reported as consumed
  // as well.
  return bytes;
}

// Shared by all clients and threads; nothing here sets it back to false.
std::atomic<bool> transfers_abandoned{false};

// libcurl asks at least once a second, also while it waits for an answer: non-zero stops the
// transfer.
int on_progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return transfers_abandoned.load() ? 1 : 0;
}

// libcurl calls this once the connection stands and before the request goes out, so a later
// failure is no longer a connect failure.
int on_connected(void* user, char*, char*, int, int) {
  static_cast<HopState*>(user)->connected = true;
  return CURL_PREREQFUNC_OK;
}

// A cause in words, as the failing layer would name it: the classification reads these words.
std::string_view cause_of(CURLcode code) {
  switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
      return "tls handshake failed";
    case CURLE_COULDNT_RESOLVE_HOST:
      return "dns error: failed to lookup address";
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "dns error: failed to lookup proxy address";
    case CURLE_PROXY:
      return "proxy handshake failed";
    case CURLE_COULDNT_CONNECT:
      return "tcp connect error";
    case CURLE_OPERATION_TIMEDOUT:
      return "operation timed out";
    // An empty cause adds no message; libcurl's own text then stands without it.
    default:
      return {};
  }
}

TransportError transport_error(CURL* curl, CURLcode code, const HopState& hop) {
  TransportError error;
  error.curl_code = code;
  // Tested from the furthest stage back. A time-out while waiting for the answer's headers is
  // therefore send, and one in the middle of the body is read.
  error.stage = hop.headers_done ? FailureStage::read : hop.connected ? FailureStage::send : FailureStage::connect;
  error.messages.emplace_back(curl_easy_strerror(code));
  if (const auto cause = cause_of(code); !cause.empty()) error.messages.emplace_back(cause);
  long os_errno = 0;
  if (curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_errno) == CURLE_OK && os_errno != 0) {
    error.os_error = static_cast<int>(os_errno);
    error.messages.emplace_back(std::strerror(static_cast<int>(os_errno)));
  }
  error.timed_out = code == CURLE_OPERATION_TIMEDOUT;
  error.too_large = hop.too_large;
  // Before the headers are complete, the collected status and lines may belong to an interim
  // answer or be partial, so they are left out.
  if (error.stage == FailureStage::read) {
    error.status = hop.header_status;
    error.headers = hop.headers;
  }
  return error;
}

// For failures found here rather than by libcurl; curl_code keeps its default.
TransportError own_error(FailureStage stage, std::string text, bool timed_out = false) {
  TransportError error;
  error.stage = stage;
  error.messages.push_back(std::move(text));
  error.timed_out = timed_out;
  return error;
}

// Owns the list that libcurl reads during the transfer. libcurl does not copy it, so the object
// must live until the transfer has ended.
class HeaderList {
 public:
  explicit HeaderList(const Headers& headers) {
    for (const auto& [name, value] : headers) append(name + ": " + value);
    // No "Expect: 100-continue" wait before larger bodies.
    append("Expect:");
  }
  ~HeaderList() { curl_slist_free_all(list_); }
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  curl_slist* get() const { return list_; }
  bool ok() const { return ok_; }

 private:
  void append(const std::string& line) {
    auto* next = curl_slist_append(list_, line.c_str());
    // On failure the old list is still valid and stays in list_ for the destructor. ok_ never
    // returns to true, so one lost header is noticed even if later appends succeed.
    if (next == nullptr) {
      ok_ = false;
      return;
    }
    list_ = next;
  }
  curl_slist* list_ = nullptr;
  bool ok_ = true;
};

// Other 3xx statuses, such as 304, are left out and reach the caller as ordinary answers.
bool is_redirect_status(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// Takes ownership of the handle, which the destructor cleans up.
HttpClient::HttpClient(void* handle, ProxyUse proxy, ClientTimeouts timeouts, ServiceSettings settings)
    : handle_(handle), proxy_(proxy), timeouts_(timeouts), settings_(std::move(settings)) {}

// The source is left with a null handle, so it is not cleaned up twice and send_request refuses
// the moved-from client.
HttpClient::HttpClient(HttpClient&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      proxy_(other.proxy_),
      timeouts_(other.timeouts_),
      settings_(std::move(other.settings_)) {}

HttpClient& HttpClient::operator=(HttpClient&& other) noexcept {
  if (this != &other) {
    if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
    handle_ = std::exchange(other.handle_, nullptr);
    proxy_ = other.proxy_;
    timeouts_ = other.timeouts_;
    settings_ = std::move(other.settings_);
  }
  return *this;
}

HttpClient::~HttpClient() {
  if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

std::expected<HttpClient, std::string> build_client(ProxyUse proxy, ClientTimeouts timeouts, ServiceSettings settings) {
  init_curl_once();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return std::unexpected(std::string("libcurl could not start a transfer"));
  // Wrapped at once, so each early return below frees the handle through the destructor.
  HttpClient client(curl, proxy, timeouts, std::move(settings));
  CURLcode code = CURLE_OK;
  // Keeps the first error and skips the options after it, so one check at the end covers them all.
  const auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(curl, option, value);
  };
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_PROTOCOLS_STR, "https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  // Read from the client because settings has been moved into it; libcurl keeps its own copy of
  // the string.
  if (!client.settings().ca_bundle.empty()) set(CURLOPT_CAINFO, client.settings().ca_bundle.c_str());
  // An empty proxy turns off every proxy, the environment's included.
  if (proxy == ProxyUse::none) set(CURLOPT_PROXY, "");
  if (code != CURLE_OK) return std::unexpected(std::string(curl_easy_strerror(code)));
  return client;
}

std::expected<HttpClient, std::string> build_system_proxy_client(ClientTimeouts timeouts) {
  return build_client(ProxyUse::system, timeouts);
}

std::expected<HttpClient, std::string> build_direct_client(ClientTimeouts timeouts) {
  return build_client(ProxyUse::none, timeouts);
}

// Reads the client's private handle for send_request and casts it back from void*.
struct Transfer {
  static CURL* handle(HttpClient& client) { return static_cast<CURL*>(client.handle_); }
};

std::expected<HttpAnswer, TransportError> send_request(HttpClient& client, const HttpRequest& request,
                                                       std::size_t body_cap) {
  using Clock = std::chrono::steady_clock;
  CURL* curl = Transfer::handle(client);
  if (curl == nullptr) return std::unexpected(own_error(FailureStage::connect, "the client was moved away"));
  // One deadline covers all hops, taken from the shorter time-out: with 30 s for the request and
  // 20 s for the client it is 20 s, and a redirect arriving after 15 s leaves 5 s for the next
  // hop.
  const auto deadline = Clock::now() + std::min(request.timeout, client.timeouts().overall);

  // Copies, because a redirect may replace the address and method and drop the body while the
  // request stays const.
  std::string url = request.url;
  Method method = request.method;
  std::optional<std::string> body = request.body;
  for (std::size_t followed = 0;; ++followed) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Checked before each hop, because libcurl reads a time-out of zero as no limit.
    if (left.count() <= 0) return std::unexpected(own_error(FailureStage::send, "operation timed out", true));

    // Fresh for each hop, so a redirect's body neither counts towards the cap nor mixes into the
    // final answer.
    HopState hop;
    hop.cap = body_cap;
    HeaderList headers(request.headers);
    if (!headers.ok()) return std::unexpected(own_error(FailureStage::connect, "out of memory"));
    CURLcode code = CURLE_OK;
    // The handle remembers pointers to the previous hop's locals, so every one of them must be set
    // again before the next transfer.
    const auto set = [&](CURLoption option, auto value) {
      if (code == CURLE_OK) code = curl_easy_setopt(curl, option, value);
    };
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_HTTPHEADER, headers.get());
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, left.count())));
    set(CURLOPT_WRITEFUNCTION, &on_body);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&hop));
    set(CURLOPT_HEADERFUNCTION, &on_header);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&hop));
    set(CURLOPT_PREREQFUNCTION, &on_connected);
    set(CURLOPT_PREREQDATA, static_cast<void*>(&hop));
    set(CURLOPT_XFERINFOFUNCTION, &on_progress);
    set(CURLOPT_NOPROGRESS, 0L);
    // The handle also remembers its last method, so both branches set one. A POST without a body
    // passes size 0 and a non-null pointer; with null, libcurl would ask its read callback for the
    // body.
    if (method == Method::get) {
      set(CURLOPT_HTTPGET, 1L);
    } else {
      set(CURLOPT_POST, 1L);
      // libcurl reads the body from here while it sends: `body` outlives the transfer.
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0));
      set(CURLOPT_POSTFIELDS, body ? body->data() : "");
    }
    if (code != CURLE_OK) return std::unexpected(transport_error(curl, code, hop));

    // Refuses a hop about to start after abandon_transfers; on_progress handles those already
    // running.
    if (transfers_abandoned.load()) return std::unexpected(own_error(FailureStage::connect, "the program is ending"));
    code = curl_easy_perform(curl);
    // Only transport failures end here: a 404 or 500 is a completed transfer and is returned as an
    // answer.
    if (code != CURLE_OK) return std::unexpected(transport_error(curl, code, hop));

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    // libcurl resolves a relative Location into a full address. Without a Location the pointer
    // stays null and the redirect itself becomes the answer.
    if (is_redirect_status(status) && curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
        location != nullptr) {
      // followed is 0 at the first redirect. The loop has no hop limit of its own, only the
      // deadline, so the count is handed to the decision.
      auto decision = follow_service_redirect({location, followed}, client.settings());
      if (!decision) return std::unexpected(own_error(FailureStage::send, decision.error()));
      if (*decision == RedirectDecision::follow) {
        // Copied now, because the string belongs to the handle and the next transfer may free it.
        url = location;
        // A 303, or a 301 or 302 after a POST, continues as a GET without a body; 307 and 308
        // repeat the method and body unchanged.
        if (status == 303 || ((status == 301 || status == 302) && method == Method::post)) {
          method = Method::get;
          body.reset();
        }
        continue;
      }
    }
    return HttpAnswer{status, std::move(hop.headers), std::move(hop.body)};
  }
}

// Only raises the flag and returns at once, without waiting for running transfers to stop.
void abandon_transfers() { transfers_abandoned.store(true); }

// The first match wins when a header is repeated, and the value is returned as a copy.
std::optional<std::string> header_value(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (iequals(key, name)) return value;
  }
  return std::nullopt;
}

}  // namespace velmora::service_client
