// The page side of the bridge, injected at document start into the app's own pages.
//
// The key is written into the script as a JSON string literal and lives only in the closure.
// The message handler and its postMessage, and fetch for the document road, are captured before
// any page script runs, so a page that later replaces window.webkit or fetch cannot intercept the
// key.
#include "bridge/bridge.hpp"

namespace velmora::bridge {
namespace {

// The script is one function expression cut at three places where a JSON literal is inserted, so
// the four pieces only parse when joined in this order. The early return makes a second injection
// into the same document do nothing, keeping the first object and its listeners.
constexpr std::string_view kBefore = R"JS((function () {
  'use strict';
  if (window.__velmora) return;
  var KEY = )JS";

// Unlike the key, this value is published on the frozen object; the default argument makes it an
// empty string.
constexpr std::string_view kBetween = R"JS(;
  var SERVICE_BASE_URL = )JS";

constexpr std::string_view kBeforeRoad = R"JS(;
  var DOCUMENT_ROAD = )JS";

// Without the native handler or fetch, the matching call rejects instead of throwing. A reply
// counts as failed when it has its own `error` property, so an empty error text still rejects.
// Each listen call wraps its handler in a new entry, so registering one handler twice gives two
// entries, each with its own stop function. Emitting walks a copy of the set, so handlers may add
// or remove listeners meanwhile, and a thrown exception is raised again from a timer so the
// remaining handlers still run.
constexpr std::string_view kAfter = R"JS(;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.velmora;
  var post = channel ? channel.postMessage.bind(channel) : null;
  var send = typeof window.fetch === 'function' ? window.fetch.bind(window) : null;
  var listeners = new Map();

  function fail(reason) {
    if (typeof reason === 'string') return reason;
    if (reason && typeof reason.message === 'string') return reason.message;
    return String(reason);
  }

  function invoke(cmd, args) {
    if (args === undefined) args = {};
    if (!post) return Promise.reject('invalid bridge message');
    var sent;
    try {
      // As JSON text: the web view hands a string over as it is, while an object is copied value
      // by value into the native side's script engine and serialised there again, which takes
      // seconds for a snapshot of thousands of records.
      sent = post(JSON.stringify({ key: KEY, cmd: cmd, args: args }));
    } catch (e) {
      return Promise.reject(fail(e));
    }
    return Promise.resolve(sent).then(
      function (text) {
        var reply = JSON.parse(text);
        if (Object.prototype.hasOwnProperty.call(reply, 'error')) throw reply.error;
        return reply.ok;
      },
      function (e) { throw fail(e); });
  }

  // The same call as bytes through the app's own scheme, for messages and answers that may hold a
  // whole document: the answer is the body, a document already parsed, or the error text.
  function invokeDocument(cmd, args) {
    if (args === undefined) args = {};
    if (!send) return Promise.reject('invalid bridge message');
    var body;
    try {
      body = JSON.stringify({ key: KEY, cmd: cmd, args: args });
    } catch (e) {
      return Promise.reject(fail(e));
    }
    return send(DOCUMENT_ROAD, { method: 'POST', body: body, cache: 'no-store' }).then(
      function (response) {
        if (response.ok) return response.json();
        return response.text().then(function (text) { throw text; });
      },
      function (e) { throw fail(e); });
  }

  function listen(event, handler) {
    var set = listeners.get(event);
    if (!set) {
      set = new Set();
      listeners.set(event, set);
    }
    var entry = function (payload, name) { handler(payload, name); };
    set.add(entry);
    return function () {
      set.delete(entry);
      if (set.size === 0 && listeners.get(event) === set) listeners.delete(event);
    };
  }

  function __emit(event, payload) {
    var set = listeners.get(event);
    if (!set) return;
    Array.from(set).forEach(function (entry) {
      try {
        entry(payload, event);
      } catch (e) {
        setTimeout(function () { throw e; }, 0);
      }
    });
  }

  Object.defineProperty(window, '__velmora', {
    value: Object.freeze({ invoke: invoke, invokeDocument: invokeDocument, listen: listen, __emit: __emit, serviceBaseUrl: SERVICE_BASE_URL,
                           nativeDocking: true }),
    writable: false,
    enumerable: false,
    configurable: false
  });
})();
)JS";

}  // namespace

// The result is ready to inject as it stands. Inserted values go through the JSON serialiser,
// never in raw, because a quote or backslash would otherwise end or alter the literal: a key of
// a"b is written as "a\"b".
std::string bridge_script(std::string_view invoke_key, std::string_view service_base_url) {
  std::string script(kBefore);
  // The `true` escapes non-ASCII characters, so the literal does not depend on how the script's
  // encoding is read. Invalid UTF-8 is replaced, where the default handler would throw.
  script += Json(invoke_key).dump(-1, ' ', true, Json::error_handler_t::replace);
  script += kBetween;
  script += Json(service_base_url).dump(-1, ' ', true, Json::error_handler_t::replace);
  script += kBeforeRoad;
  // The default dump settings are enough here, since the text is a plain ASCII constant.
  script += Json("velmora://app" + std::string(kDocumentRoadPath)).dump();
  script += kAfter;
  return script;
}

}  // namespace velmora::bridge
