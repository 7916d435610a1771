// The injected page script, run under Node with a stand-in for the web view's message handler.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bridge/bridge.hpp"

namespace velmora::bridge {
namespace {

// Runs the injected page script for real: the test writes one JavaScript file, hands it to Node
// and judges the run by its exit status and a final marker line. The file is joined in a fixed
// order: stubs for the message handler and `fetch`, a `KEY` constant, the text from
// `bridge_script`, then the checks. The key used here holds a quote, a backslash, a closing script
// tag and U+2028, so that quoting mistakes show. A separate test looks at the script text alone
// and needs no Node.
constexpr std::string_view kKey = "a\"b</script>\\c\u2028";

// The stand-in echoes what it received, answers like the native side, and records messages.
constexpr std::string_view kPrelude = R"JS(
const assert = require('assert');
const sent = [];
global.window = global;
window.webkit = { messageHandlers: { velmora: { postMessage(text) {
  assert.strictEqual(typeof text, 'string', 'messages travel as JSON text');
  const m = JSON.parse(text);
  sent.push(m);
  if (m.cmd === 'fail') return Promise.resolve(JSON.stringify({ error: 'Command fail not found' }));
  if (m.cmd === 'reject') return Promise.reject(new Error('native rejected'));
  return Promise.resolve(JSON.stringify({ ok: { cmd: m.cmd, args: m.args } }));
} } } };
// The document road: answers with a body, as the app's scheme does.
const fetched = [];
window.fetch = (url, init) => {
  fetched.push({ url, init });
  const m = JSON.parse(init.body);
  const answer = (ok, body) => Promise.resolve({ ok, json: async () => JSON.parse(body), text: async () => body });
  if (m.cmd === 'fail') return answer(false, 'Command fail not found');
  if (m.cmd === 'down') return Promise.reject(new TypeError('Load failed'));
  return answer(true, JSON.stringify({ cmd: m.cmd, args: m.args }));
};
)JS";

// The checks replace the handler and `fetch` before the first `invoke`, so the script passes only
// if it took its own references while loading. In the listener part, one callback throws on
// purpose; the `uncaughtException` handler keeps Node running if that error surfaces outside the
// call. The first `tick` gives one entry in `got`, and the second gives none because `stop()` has
// removed that listener.
constexpr std::string_view kChecks = R"JS(
(async () => {
  const v = window.__velmora;
  assert.ok(Object.isFrozen(v));
  assert.strictEqual(v.serviceBaseUrl, 'https://127.0.0.1:8443');
  assert.strictEqual(v.nativeDocking, true, 'the shell docks the panel natively');
  v.nativeDocking = false;
  assert.strictEqual(v.nativeDocking, true, 'the capability is read-only');
  assert.strictEqual(Object.keys(window).filter(k => k.includes('velmora')).length, 0, 'not enumerable');
  window.__velmora = null;
  assert.strictEqual(window.__velmora, v, 'not replaceable');
  // A page replacing the handler after start-up does not see the key.
  window.webkit.messageHandlers.velmora.postMessage = () => { throw new Error('intercepted'); };
  window.fetch = () => { throw new Error('intercepted'); };

  assert.deepStrictEqual(await v.invoke('ping'), { cmd: 'ping', args: {} });
  assert.deepStrictEqual(await v.invoke('ping', { a: 1 }), { cmd: 'ping', args: { a: 1 } });
  assert.strictEqual(sent[0].key, KEY);
  assert.strictEqual(sent[0].cmd, 'ping');
  let err = null;
  try { await v.invoke('fail'); } catch (e) { err = e; }
  assert.strictEqual(err, 'Command fail not found', 'rejects with the string');
  err = null;
  try { await v.invoke('reject'); } catch (e) { err = e; }
  assert.strictEqual(err, 'native rejected');

  assert.deepStrictEqual(await v.invokeDocument('load_snapshot'), { cmd: 'load_snapshot', args: {} });
  assert.deepStrictEqual(await v.invokeDocument('save_snapshot', { snapshot: { todos: [] } }),
                         { cmd: 'save_snapshot', args: { snapshot: { todos: [] } } });
  assert.strictEqual(fetched[0].url, 'velmora://app/.velmora/document');
  assert.strictEqual(fetched[0].init.method, 'POST');
  assert.strictEqual(JSON.parse(fetched[0].init.body).key, KEY);
  for (const [cmd, text] of [['fail', 'Command fail not found'], ['down', 'Load failed']]) {
    err = null;
    try { await v.invokeDocument(cmd); } catch (e) { err = e; }
    assert.strictEqual(err, text, cmd);
  }

  const got = [];
  const stop = v.listen('tick', (payload, event) => got.push([payload, event]));
  v.listen('tick', () => { throw new Error('one bad listener'); });
  v.listen('other', () => got.push('other'));
  process.on('uncaughtException', () => {});
  v.__emit('tick', { n: 1 });
  stop();
  v.__emit('tick', { n: 2 });
  v.__emit('nobody', 1);
  assert.deepStrictEqual(got, [[{ n: 1 }, 'tick']]);
  console.log('SCRIPT-OK');
})().catch(e => { console.error(e); process.exit(1); });
)JS";

TEST(BridgeScript, KeyIsAnEscapedLiteral) {
  const auto script = bridge_script(kKey);
  // The raw literal is the exact text expected in the script: the quote and the backslash each
  // gain a backslash, U+2028 becomes six ASCII characters, and the slash in `</script>` stays as
  // it is.
  EXPECT_NE(script.find(R"("a\"b</script>\\c\u2028")"), std::string::npos);
  // A plain assignment would make a property that is enumerable and can be replaced, which the
  // Node checks rule out.
  EXPECT_EQ(script.find("window.__velmora = "), std::string::npos);
}

TEST(BridgeScript, BehavesAsThePagesExpect) {
  if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
  // The process id keeps test processes that run at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("bridge-script-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "run.js";
  {
    // The inner scope closes the stream, so the whole text is on disk before Node opens the file.
    std::ofstream out(file);
    // `dump()` turns the key into a quoted literal for the comparison. `KEY` must come before the
    // checks, which start running as soon as they are reached.
    out << kPrelude << "const KEY = " << Json(kKey).dump() << ";\n" << bridge_script(kKey, "https://127.0.0.1:8443") << kChecks;
  }
  // Failed assertions go to stderr; merging it into stdout puts them in `output` and so in the
  // test's failure message.
  const auto command = "node " + file.string() + " 2>&1";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe)) output += buf;
  const int status = ::pclose(pipe);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(status, 0) << output;
  // The exit status alone is not enough: Node also ends with 0 when an awaited promise never
  // settles and nothing else is pending. The marker proves that the last check was reached.
  EXPECT_NE(output.find("SCRIPT-OK"), std::string::npos) << output;
}

}  // namespace
}  // namespace velmora::bridge
