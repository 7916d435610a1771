// The child of the crash test: opens the account database of a folder and saves generation after
// generation through the snapshot writer, writing "ack <generation>" to its output after each save
// returned (that is, after its commit). It runs until it is killed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "backup/pending_restore.hpp"
#include "platform/fake/fake_keychain.hpp"
#include "storage/database/open_database.hpp"
#include "storage/save/snapshot_writer.hpp"
#include "tests/unit/save/crash_generation.hpp"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  velmora::platform::fake::FakeKeychain keychain;
  auto store = velmora::storage::open_database(argv[1], velmora::backup::restore_rollback(keychain));
  if (!store) {
    std::fprintf(stderr, "open failed: %s\n", store.error().detail.c_str());
    return 1;
  }
  for (std::int64_t g = std::atoll(argv[2]);; ++g) {
    const auto s = velmora::storage::save::testing::generation_snapshot(g);
    if (auto done = velmora::storage::save::store_snapshot(*store, s); !done) {
      std::fprintf(stderr, "save failed: %s\n", velmora::storage::storage_error_message(done.error()).c_str());
      return 1;
    }
    // One write per line, straight to the pipe: nothing waits in a buffer when the kill comes.
    const std::string line = "ack " + std::to_string(g) + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
  }
}
