/*
 * A detached thread tries the hosts in rounds until each has presented a certificate that verifies
 * against the given CA bundle, or the attempts run out. The blocking network work stays on that
 * thread. Each verified certificate travels to the main loop in an Allowance, which is where
 * WebKit is told about it.
 */
#include "platform/gtk/service_trust.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

namespace velmora::platform::gtk {
namespace {

// How long the service may take to come up after the program started.
constexpr int kAttempts = 30;
constexpr auto kBetweenAttempts = std::chrono::seconds(1);

// Owns one reference to each object, taken on the background thread and released by allow_on_main,
// so both live until the idle callback has run.
struct Allowance {
  WebKitWebContext* context;  // referenced
  GTlsCertificate* certificate;  // referenced
  std::string host;
};

gboolean allow_on_main(gpointer data) {
  auto* allowance = static_cast<Allowance*>(data);
  webkit_web_context_allow_tls_certificate_for_host(allowance->context, allowance->certificate,
                                                    allowance->host.c_str());
  g_object_unref(allowance->certificate);
  g_object_unref(allowance->context);
  delete allowance;
  return G_SOURCE_REMOVE;
}

void use_database(GSocketClient*, GSocketClientEvent event, GSocketConnectable*, GIOStream* connection, gpointer db) {
  // This event comes before the handshake starts, the last moment at which the database can still
  // decide the verification. Other events, and streams that are not TLS, are ignored.
  if (event == G_SOCKET_CLIENT_TLS_HANDSHAKING && G_IS_TLS_CONNECTION(connection)) {
    g_tls_connection_set_database(G_TLS_CONNECTION(connection), G_TLS_DATABASE(db));
  }
}

// The host name as WebKit compares it: no port, no brackets.
std::string bare_host(const std::string& host) {
  // For "[::1]:8443" the closing bracket is at index 4, so three characters from index 1 give
  // "::1". Without brackets the text ends at the first colon, or runs to the end when find()
  // returns npos.
  if (host.starts_with('[')) return host.substr(1, host.find(']') - 1);
  return host.substr(0, host.find(':'));
}

// The certificate the host presents, verified against `database` (host name included); null when the
// host cannot be reached or fails verification.
GTlsCertificate* verified_certificate(const std::string& host, GTlsDatabase* database) {
  GSocketClient* client = g_socket_client_new();
  g_socket_client_set_tls(client, TRUE);
  g_socket_client_set_timeout(client, 5);
  g_signal_connect(client, "event", G_CALLBACK(use_database), database);
  GError* error = nullptr;
  // 443 is only the default; a port written in the host string takes precedence.
  GSocketConnection* connection = g_socket_client_connect_to_host(client, host.c_str(), 443, nullptr, &error);
  GTlsCertificate* certificate = nullptr;
  if (connection != nullptr) {
    // The connection may be a wrapper around the TLS stream, so it is unwrapped before the type
    // check; otherwise the certificate would not be found.
    GIOStream* stream = G_IS_TCP_WRAPPER_CONNECTION(connection)
                            ? g_tcp_wrapper_connection_get_base_io_stream(G_TCP_WRAPPER_CONNECTION(connection))
                            : G_IO_STREAM(connection);
    if (G_IS_TLS_CONNECTION(stream)) {
      certificate = g_tls_connection_get_peer_certificate(G_TLS_CONNECTION(stream));
      // The getter lends the certificate, so a reference is needed to keep it past the
      // connection's release. The caller owns that reference.
      if (certificate) g_object_ref(certificate);
    }
    g_object_unref(connection);
  } else {
    g_clear_error(&error);
  }
  g_object_unref(client);
  return certificate;
}

}  // namespace

void trust_service_certificates(WebKitWebContext* context, std::vector<std::string> hosts, std::string ca_bundle) {
  if (ca_bundle.empty() || hosts.empty()) return;
  // Keeps the context alive for the thread, which may outlast the caller's own reference.
  g_object_ref(context);
  std::thread([context, hosts = std::move(hosts), ca_bundle = std::move(ca_bundle)] {
    GError* error = nullptr;
    GTlsDatabase* database = g_tls_file_database_new(ca_bundle.c_str(), &error);
    if (database == nullptr) {
      std::fprintf(stderr, "velmora: the service's CA bundle %s cannot be read: %s\n", ca_bundle.c_str(),
                   error ? error->message : "unknown error");
      g_clear_error(&error);
    } else {
      std::vector<bool> done(hosts.size(), false);
      for (int attempt = 0; attempt < kAttempts; ++attempt) {
        bool all = true;
        for (std::size_t i = 0; i < hosts.size(); ++i) {
          // A host that succeeded is not contacted again, so a later round retries only those
          // still failing. With hosts A and B, if A succeeds in round one, round two connects to B
          // alone.
          if (done[i]) continue;
          if (GTlsCertificate* certificate = verified_certificate(hosts[i], database)) {
            g_idle_add(allow_on_main, new Allowance{WEBKIT_WEB_CONTEXT(g_object_ref(context)), certificate,
                                                    bare_host(hosts[i])});
            done[i] = true;
          } else {
            all = false;
          }
        }
        if (all) break;
        std::this_thread::sleep_for(kBetweenAttempts);
      }
      g_object_unref(database);
    }
    g_object_unref(context);
  }).detach();
}

}  // namespace velmora::platform::gtk
