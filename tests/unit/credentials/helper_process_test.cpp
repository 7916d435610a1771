// The built helper as a child process: who may start it, and (when a private keyring is available,
// see run_with_keyring.sh) the items it keeps.
#include <fcntl.h>
#include <openssl/sha.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "frame_builder.hpp"

namespace pemblor::credentials {
namespace {

namespace fs = std::filesystem;
using testing::frame;
using Bytes = std::vector<unsigned char>;

// The defaults mean that the run could not be set up. input_consumed also stays -1 for /dev/null,
// where there is nothing to measure.
struct Answer {
  int exit_code = -1;
  Bytes output;
  off_t input_consumed = -1;
};

// What standard input or output of the helper is connected to. The main program always gives it
// pipes.
enum class End { pipe, file, socket, null_device };

std::string_view end_name(End end) {
  switch (end) {
    case End::pipe: return "pipe";
    case End::file: return "file";
    case End::socket: return "socket";
    case End::null_device: return "/dev/null";
  }
  return "?";
}

// Returns at end of file or on an error. A pipe reaches end of file only when all its write ends
// are closed, which is why run() closes its copy of child_out.
Bytes read_all(int fd) {
  Bytes out;
  unsigned char chunk[65536];
  ssize_t got;
  while ((got = ::read(fd, chunk, sizeof chunk)) > 0) out.insert(out.end(), chunk, chunk + got);
  return out;
}

// Bytes still waiting in a pipe or socket, taken out without blocking.
std::size_t drain(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  // With O_NONBLOCK set, an empty pipe makes read return -1 at once, which ends the loop even if a
  // write end is still open.
  std::size_t left = 0;
  unsigned char chunk[65536];
  ssize_t got;
  while ((got = ::read(fd, chunk, sizeof chunk)) > 0) left += static_cast<std::size_t>(got);
  return left;
}

// The descriptors of one run: what the program gets, and the test's side of each.
struct Plumbing {
  int child_in = -1;
  int child_out = -1;
  int feed = -1;       // an input pipe's write end, fed while the program runs
  int unread = -1;     // an input pipe or socket read here after the run: what the program left
  int collect = -1;    // an output pipe or socket (or the output file) read back here
  int input_peer = -1; // the writing side of an input socket
};

// On a failed pipe or socket pair the returned Plumbing has child_in at -1, which run() turns into
// a default Answer.
Plumbing plumb(End in_end, End out_end, const Bytes& input, const fs::path& scratch) {
  Plumbing p;
  int fds[2] = {-1, -1};
  switch (in_end) {
    case End::pipe:
      // O_CLOEXEC keeps these descriptors out of the program; the dup2 copies on standard input
      // and output lack the flag and survive. Otherwise the child would hold the write end of its
      // own input and never see end of file.
      if (::pipe2(fds, O_CLOEXEC) != 0) return {};
      p.child_in = fds[0];
      // Made non-blocking so that a frame larger than the pipe's buffer is written in parts, and
      // run() can read output in between.
      p.feed = fds[1];
      ::fcntl(p.feed, F_SETFL, O_NONBLOCK);
      // A second read descriptor for the same pipe. It keeps unread bytes countable after the
      // child has exited, and an open reader means that writing to feed cannot raise SIGPIPE.
      p.unread = ::fcntl(fds[0], F_DUPFD_CLOEXEC, 0);
      break;
    case End::socket:
      if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return {};
      p.child_in = fds[0];
      p.input_peer = fds[1];
      // Written in full before the child exists, so the input must fit into the socket buffer, as
      // the small frame used here does. Shutting down the writing side then gives the reader an
      // end of file.
      EXPECT_EQ(::write(p.input_peer, input.data(), input.size()), static_cast<ssize_t>(input.size()));
      ::shutdown(p.input_peer, SHUT_WR);
      p.unread = ::fcntl(fds[0], F_DUPFD_CLOEXEC, 0);
      break;
    case End::file: {
      const fs::path file = scratch / "stdin";
      // The temporary stream is destroyed at the end of this statement, which flushes and closes
      // the file before it is opened for reading.
      std::ofstream(file, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
      p.child_in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      break;
    }
    case End::null_device: p.child_in = ::open("/dev/null", O_RDONLY | O_CLOEXEC); break;
  }
  switch (out_end) {
    case End::pipe:
      if (::pipe2(fds, O_CLOEXEC) != 0) return {};
      p.child_out = fds[1];
      p.collect = fds[0];
      break;
    case End::socket:
      if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return {};
      p.child_out = fds[0];
      p.collect = fds[1];
      break;
    case End::file:
      p.child_out = ::open((scratch / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      // A separate open has its own offset, so reading back starts at byte 0 wherever the child's
      // writing stopped.
      p.collect = ::open((scratch / "stdout").c_str(), O_RDONLY | O_CLOEXEC);
      break;
    case End::null_device: p.child_out = ::open("/dev/null", O_WRONLY | O_CLOEXEC); break;
  }
  return p;
}

// Runs `program` with `input` on standard input and returns what came out and how much of the
// input it read. Without `keyring`, the session bus points nowhere.
Answer run(const fs::path& program, const Bytes& input, const fs::path& scratch, std::vector<std::string> args = {},
           bool keyring = false, End in_end = End::pipe, End out_end = End::pipe) {
  // Runs in the parent before the fork, so both processes hold the descriptors and each uses its
  // own side.
  Plumbing p = plumb(in_end, out_end, input, scratch);
  if (p.child_in < 0 || p.child_out < 0) return {};
  const pid_t child = ::fork();
  // The child ends in execv, or in _exit(127) if that fails. _exit skips the exit handlers and
  // stream buffers copied from the test program, which would otherwise run or be flushed twice.
  if (child == 0) {
    ::dup2(p.child_in, STDIN_FILENO);
    ::dup2(p.child_out, STDOUT_FILENO);
    if (!keyring) ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    // execv wants a null-terminated array of writable strings. args is a by-value parameter, so
    // its buffers can be handed over directly.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(p.child_out);
  // An output file is read after the exit instead, as poll reports regular files as ready all the
  // time.
  const bool streamed_out = out_end == End::pipe || out_end == End::socket;
  Answer answer;
  // A socket or file already holds the whole input at this point; only a pipe is filled while the
  // program runs.
  std::size_t written = in_end == End::pipe ? 0 : input.size();
  // Closing the write end is what tells the child that the input is over; with nothing to send
  // this can happen at once.
  if (p.feed >= 0 && input.empty()) {
    ::close(p.feed);
    p.feed = -1;
  }
  int status = 0;
  // Feeding and collecting have to alternate. A secret of 1 MiB does not fit a pipe's usual
  // buffer, so a child whose output nobody reads would block in write and never exit. The 20 ms
  // limit on poll bounds how late an exit is noticed.
  while (::waitpid(child, &status, WNOHANG) != child) {
    // Rebuilt on each turn because feed drops out once the input has been written.
    std::vector<pollfd> watched;
    if (p.feed >= 0) watched.push_back({p.feed, POLLOUT, 0});
    if (streamed_out) watched.push_back({p.collect, POLLIN, 0});
    ::poll(watched.data(), watched.size(), 20);
    for (const auto& w : watched) {
      if (w.fd == p.feed && (w.revents & POLLOUT) != 0) {
        // A write may take only part of the rest; written marks where the next one goes on. A
        // result of -1 leaves it unchanged and the write is tried again on a later turn.
        const ssize_t put = ::write(p.feed, input.data() + written, input.size() - written);
        if (put > 0) written += static_cast<std::size_t>(put);
        if (written == input.size()) {
          ::close(p.feed);
          p.feed = -1;
        }
      } else if (w.fd == p.collect && (w.revents & (POLLIN | POLLHUP)) != 0) {
        unsigned char chunk[65536];
        const ssize_t got = ::read(p.collect, chunk, sizeof chunk);
        if (got > 0) answer.output.insert(answer.output.end(), chunk, chunk + got);
      }
    }
  }
  // A child killed by a signal has no exit status, so it reports -1 and cannot pass for a refusal
  // with 1.
  answer.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Output written between the last poll and the exit is still in the pipe or socket, and an
  // output file is read here in full.
  if (p.collect >= 0) {
    const Bytes rest = read_all(p.collect);
    answer.output.insert(answer.output.end(), rest.begin(), rest.end());
  }
  // fork and dup2 share one file offset, so the parent's descriptor shows how far the child has
  // read.
  if (in_end == End::file) answer.input_consumed = ::lseek(p.child_in, 0, SEEK_CUR);
  // Counts from what was written, not from the input size: if 40 bytes went in and 40 are still
  // there, 0 were consumed, and the same holds if the child left before anything was fed.
  if (p.unread >= 0) answer.input_consumed = static_cast<off_t>(written - drain(p.unread));
  // feed is still open here when the child exited before taking the whole input.
  for (const int fd : {p.child_in, p.feed, p.unread, p.collect, p.input_peer}) {
    if (fd >= 0) ::close(fd);
  }
  return answer;
}

std::string sha256_hex(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(content.data()), content.size(), digest);
  std::string hex;
  const char* digits = "0123456789abcdef";
  // The high half comes first: 0x3f becomes "3" and then "f", so the 32 bytes give 64 lowercase
  // characters.
  for (const unsigned char byte : digest) {
    hex.push_back(digits[byte >> 4]);
    hex.push_back(digits[byte & 15]);
  }
  return hex;
}

void write_record(const fs::path& folder, const std::string& text, fs::perms perms = fs::perms(0644)) {
  const fs::path record = folder / "velmora.sha256";
  // Removing the old name first means that a new file is made, even where the name was a link to
  // another file.
  fs::remove(record);
  std::ofstream(record) << text;
  // Set explicitly because the umask trims the mode of a new file: under 022 a group-writable 0664
  // could not come from creation alone.
  fs::permissions(record, perms);
}

// An installation: the helper and a stand-in `velmora` side by side, with the stand-in's digest
// recorded under `identity`.
fs::path install(const fs::path& folder, const std::string& identity = "production") {
  // The folder may exist already but must not hold these two files, since copy_file throws when
  // its target exists.
  fs::create_directories(folder);
  fs::copy_file(CREDENTIALS_HELPER, folder / "PemblorCredentials");
  fs::copy_file(CREDENTIALS_TEST_PARENT, folder / "velmora");
  write_record(folder, identity + " " + sha256_hex(folder / "velmora") + "\n");
  return folder;
}

class CredentialHelperProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable string, which afterwards
    // holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "pbl-cred-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
  }
  void TearDown() override { fs::remove_all(scratch_); }

  // A well-formed store, so a refusal cannot be put down to the frame.
  const Bytes store_ = frame(1, 0, "refresh-token", "secret-value");
  fs::path scratch_;
};

const Bytes answer_failed{0x02};

TEST_F(CredentialHelperProcess, ParentThatIsNotVelmoraIsRefusedBeforeInputIsRead) {
  // The second helper tried below lies beside a velmora with a matching record, so all that is
  // wrong there is the process that starts it.
  const fs::path folder = install(scratch_ / "app");
  // This test program is the parent.
  for (const fs::path& helper : {fs::path(CREDENTIALS_HELPER), folder / "PemblorCredentials"}) {
    const Answer answer = run(helper, store_, scratch_);
    EXPECT_EQ(answer.exit_code, 1) << helper;
    EXPECT_EQ(answer.output, answer_failed) << helper;
    EXPECT_EQ(answer.input_consumed, 0) << helper;
  }
}

TEST_F(CredentialHelperProcess, GenuineParentGetsItsFrameRead) {
  const fs::path folder = install(scratch_ / "app");
  // A malformed frame: silence proves the parent check passed and input was read.
  const Bytes wrong_kind = frame(0, 0, "phone-1");
  const Answer malformed = run(folder / "velmora", wrong_kind, scratch_);
  EXPECT_EQ(malformed.exit_code, 1);
  EXPECT_TRUE(malformed.output.empty());
  // The account bytes are consumed too, because whether a name suits its kind can be judged only
  // once the name has been read.
  EXPECT_EQ(malformed.input_consumed, static_cast<off_t>(wrong_kind.size()));

  // No keyring reachable: the whole frame is read, then the failure status.
  const Answer unreachable = run(folder / "velmora", store_, scratch_);
  EXPECT_EQ(unreachable.exit_code, 1);
  // The same byte as for a refused parent; the difference is that the full frame was consumed,
  // where a refusal leaves it at 0.
  EXPECT_EQ(unreachable.output, answer_failed);
  EXPECT_EQ(unreachable.input_consumed, static_cast<off_t>(store_.size()));
}

TEST_F(CredentialHelperProcess, InputOrOutputThatIsNotAPipeIsRefusedBeforeInputIsRead) {
  const fs::path folder = install(scratch_ / "app");
  // Pipe to pipe is left out as the accepted pairing. In the first six rows one side alone is
  // wrong, which must be enough for a refusal.
  const std::pair<End, End> cases[] = {
      {End::file, End::pipe},        {End::socket, End::pipe}, {End::null_device, End::pipe},
      {End::pipe, End::file},        {End::pipe, End::socket}, {End::pipe, End::null_device},
      {End::socket, End::socket},
  };
  for (const auto& [in, out] : cases) {
    const std::string what = std::string(end_name(in)) + " -> " + std::string(end_name(out));
    const Answer answer = run(folder / "velmora", store_, scratch_, {}, false, in, out);
    EXPECT_EQ(answer.exit_code, 1) << what;
    // Nothing can be read back from /dev/null and no input count exists for it, so the exit code
    // has to speak for those cases.
    if (out != End::null_device) EXPECT_EQ(answer.output, answer_failed) << what;
    if (in != End::null_device) EXPECT_EQ(answer.input_consumed, 0) << what;
  }
}

TEST_F(CredentialHelperProcess, UntrustedRecordOrWrongExecutableIsRefused) {
  const fs::path folder = install(scratch_ / "app");
  // The correct text for the installed program. The permission and folder cases reuse it, so only
  // the file mode or the place of the parent is wrong in them.
  const std::string good = "production " + sha256_hex(folder / "velmora") + "\n";
  const fs::path elsewhere = scratch_ / "elsewhere";
  fs::create_directories(elsewhere);
  // A byte-for-byte copy with the same digest, so only its folder tells it from the real one.
  fs::copy_file(folder / "velmora", elsewhere / "velmora");
  fs::copy_file(folder / "velmora.sha256", scratch_ / "good.sha256");

  // The arrange functions capture folder, good and the fixture by reference and run in the loop
  // below, not while the table is built.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    fs::path parent;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"digest of another program", [&] { write_record(folder, "production " + sha256_hex(CREDENTIALS_HELPER) + "\n"); },
       folder / "velmora", {}},
      {"record writable by the group", [&] { write_record(folder, good, fs::perms(0664)); }, folder / "velmora", {}},
      {"record writable by anyone", [&] { write_record(folder, good, fs::perms(0646)); }, folder / "velmora", {}},
      {"record missing", [&] { fs::remove(folder / "velmora.sha256"); }, folder / "velmora", {}},
      {"record is a link", [&] { fs::create_symlink(scratch_ / "good.sha256", folder / "velmora.sha256"); },
       folder / "velmora", {}},
      {"malformed record", [&] { write_record(folder, "production\n"); }, folder / "velmora", {}},
      {"same program outside the helper's folder", [&] { write_record(folder, good); }, elsewhere / "velmora",
       {(folder / "PemblorCredentials").string()}},
  };
  for (const auto& c : cases) {
    // Each case starts without a record. create_symlink would throw if the name were still taken.
    fs::remove(folder / "velmora.sha256");
    c.arrange();
    const Answer answer = run(c.parent, store_, scratch_, c.args);
    EXPECT_EQ(answer.exit_code, 1) << c.what;
    EXPECT_EQ(answer.output, answer_failed) << c.what;
    EXPECT_EQ(answer.input_consumed, 0) << c.what;
  }
}

// Needs a private unlocked keyring on the session bus (run_with_keyring.sh).
class CredentialHelperKeyring : public CredentialHelperProcess {
 protected:
  void SetUp() override {
    // The skip returns before the scratch folder is made, and the test body does not run after it.
    if (std::getenv("VELMORA_TEST_KEYRING") == nullptr) GTEST_SKIP() << "no private keyring";
    CredentialHelperProcess::SetUp();
  }
  Answer ask(const fs::path& folder, const Bytes& request) { return run(folder / "velmora", request, scratch_, {}, true); }
};

// Runs a gdbus call against the private keyring and returns what it printed.
std::string secret_service_call(const std::string& method, const std::string& args) {
  // The command goes through a shell, so args must bring its own quoting. Error output is merged
  // in, which lets a failed assertion show it.
  const std::string command = "gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets"
                              " --method org.freedesktop.Secret.Service." + method + " " + args + " 2>&1";
  std::string printed;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) printed += chunk;
    ::pclose(pipe);
  }
  return printed;
}

// Items the service holds for `service` and `account`, unlocked or locked.
std::size_t item_count(const std::string& service, const std::string& account) {
  // The double quotes are for the shell and the single quotes for gdbus, which parses the argument
  // as a dictionary of strings.
  const std::string printed =
      secret_service_call("SearchItems", "\"{'service': '" + service + "', 'account': '" + account + "'}\"");
  std::size_t count = 0;
  // The reply lists quoted object paths in two arrays, unlocked and locked. Counting the opening
  // quote with /org/ covers both: ['/org/a', '/org/b'] and an empty second array give 2.
  for (auto at = printed.find("'/org/"); at != std::string::npos; at = printed.find("'/org/", at + 1)) ++count;
  return count;
}

Bytes found(std::string_view secret) {
  Bytes out{0x01};
  out.insert(out.end(), secret.begin(), secret.end());
  return out;
}

TEST_F(CredentialHelperKeyring, StoresReplacesLoadsAndDeletes) {
  const fs::path app = install(scratch_ / "app");
  const Bytes load = frame(0, 0, "refresh-token");
  // Starts the test from an absent item whatever the keyring held, and checks that deleting
  // nothing counts as done.
  EXPECT_EQ(ask(app, frame(2, 0, "refresh-token")).output, Bytes{0x00});
  EXPECT_EQ(ask(app, load).output, Bytes{0x00});
  EXPECT_EQ(ask(app, frame(1, 0, "refresh-token", "first")).output, Bytes{0x00});
  EXPECT_EQ(ask(app, frame(1, 0, "refresh-token", "second")).output, Bytes{0x00});
  // Asked of the service itself, since a load could return "second" even if an item with "first"
  // had been left beside it.
  EXPECT_EQ(item_count("com.pemblor.desktop.stable-v1.x86_64", "refresh-token"), 1u);
  const Answer loaded = ask(app, load);
  EXPECT_EQ(loaded.exit_code, 0);
  EXPECT_EQ(loaded.output, found("second"));
  EXPECT_EQ(ask(app, frame(2, 0, "refresh-token")).output, Bytes{0x00});
  EXPECT_EQ(ask(app, load).output, Bytes{0x00});

  EXPECT_EQ(ask(app, frame(1, 1, "phone-1")).output, Bytes{0x00});
  EXPECT_EQ(ask(app, frame(0, 1, "phone-1")).output, Bytes{0x01});
  EXPECT_EQ(ask(app, frame(0, 0, "account-session")).output, Bytes{0x00});  // other kind, other item

  // 0x100000 is 1,048,576 bytes, the largest secret allowed. With its status byte the answer is
  // 1,048,577 bytes long, so run() has to collect it while the helper is still writing.
  const std::string largest(0x100000, '\x7f');
  EXPECT_EQ(ask(app, frame(1, 0, "account-session", largest)).output, Bytes{0x00});
  EXPECT_EQ(ask(app, frame(0, 0, "account-session")).output, found(largest));
}

TEST_F(CredentialHelperKeyring, QaBuildSeesOnlyQaItems) {
  // Both folders hold the same two programs; only the word before the digest in the record
  // differs, and that alone selects the set of items.
  const fs::path production = install(scratch_ / "production");
  const fs::path qa = install(scratch_ / "qa", "qa");
  EXPECT_EQ(ask(production, frame(1, 1, "phone-2", "prod")).output, Bytes{0x00});
  EXPECT_EQ(ask(qa, frame(0, 1, "phone-2")).output, Bytes{0x00});
  EXPECT_EQ(ask(qa, frame(1, 1, "phone-2", "qa")).output, Bytes{0x00});
  EXPECT_EQ(ask(production, frame(0, 1, "phone-2")).output, found("prod"));
  EXPECT_EQ(ask(qa, frame(0, 1, "phone-2")).output, found("qa"));
  EXPECT_EQ(ask(qa, frame(2, 1, "phone-2")).output, Bytes{0x00});
  EXPECT_EQ(ask(production, frame(0, 1, "phone-2")).output, found("prod"));
}

// Locks the keyring for good, so it runs in a keyring session of its own (run_with_keyring.sh).
TEST_F(CredentialHelperKeyring, LockedKeyringFailsWithoutAPrompt) {
  if (std::getenv("VELMORA_TEST_KEYRING_LOCKABLE") == nullptr) GTEST_SKIP() << "keyring shared with other tests";
  const fs::path app = install(scratch_ / "app");
  ASSERT_EQ(ask(app, frame(1, 1, "phone-3", "kept")).output, Bytes{0x00});
  const std::string locked = secret_service_call("Lock", "\"['/org/freedesktop/secrets/collection/login']\"");
  // Stops here if the reply does not name the collection, because the requests below would then
  // run against an unlocked keyring.
  ASSERT_NE(locked.find("collection/login"), std::string::npos) << locked;
  for (const auto& request : {frame(0, 1, "phone-3"), frame(1, 1, "phone-3", "new"), frame(2, 1, "phone-3")}) {
    const Answer answer = ask(app, request);
    EXPECT_EQ(answer.exit_code, 1);
    EXPECT_EQ(answer.output, answer_failed);
  }
  // The search also lists locked items, so it shows that the refused delete left the item there
  // and the refused store added no second one.
  EXPECT_EQ(item_count("com.pemblor.desktop.login-password.stable-v1.x86_64", "phone-3"), 1u);
}

}  // namespace
}  // namespace pemblor::credentials
