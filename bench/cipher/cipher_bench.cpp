// Cost of sealing and opening: a note-sized text envelope and a 1 MiB image blob, each through the
// whole path (keychain read, key decoding, AES-256-GCM, Base64 for text) against an in-memory
// keychain, so the numbers show our own cost without the desktop keychain's round trip.
#include <benchmark/benchmark.h>

#include <map>

#include "privacy/private_data_cipher.hpp"
#include "privacy/private_envelope.hpp"

namespace {

using velmora::platform::SecretBytes;

// One item, no locking: the benchmarks run on one thread.
class OneItemKeychain : public velmora::platform::Keychain {
 public:
  std::expected<std::optional<SecretBytes>, std::string> load(std::string_view, std::string_view) override {
    return item_;
  }
  std::expected<void, std::string> store(std::string_view, std::string_view, std::span<const std::uint8_t> secret) override {
    item_ = SecretBytes(secret.begin(), secret.end());
    return {};
  }
  std::expected<void, std::string> remove(std::string_view, std::string_view) override {
    item_.reset();
    return {};
  }

 private:
  std::optional<SecretBytes> item_;
};

std::string note_text() {
  std::string text;
  while (text.size() < 4096) text += "今天下午三点和设计组开会，带上第二版草图。Meeting notes 42. ";
  return text;
}

std::vector<std::uint8_t> image_bytes() {
  std::vector<std::uint8_t> image(1 << 20);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return image;
}

void BM_SealNoteText(benchmark::State& state) {
  OneItemKeychain keychain;
  const std::string text = note_text();
  for (auto _ : state) benchmark::DoNotOptimize(velmora::privacy::seal_private_text(keychain, text, "note-1"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SealNoteText);

void BM_OpenNoteText(benchmark::State& state) {
  OneItemKeychain keychain;
  const std::string text = note_text();
  const std::string envelope = *velmora::privacy::seal_private_text(keychain, text, "note-1");
  for (auto _ : state) benchmark::DoNotOptimize(velmora::privacy::open_private_text(keychain, envelope, "note-1"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OpenNoteText);

void BM_SealImage1MiB(benchmark::State& state) {
  OneItemKeychain keychain;
  const auto image = image_bytes();
  for (auto _ : state) benchmark::DoNotOptimize(velmora::privacy::seal_private_image(keychain, image, "a1b2c3"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_SealImage1MiB)->Unit(benchmark::kMicrosecond);

void BM_OpenImage1MiB(benchmark::State& state) {
  OneItemKeychain keychain;
  const auto blob = *velmora::privacy::seal_private_image(keychain, image_bytes(), "a1b2c3");
  for (auto _ : state) benchmark::DoNotOptimize(velmora::privacy::open_private_image(keychain, blob, "a1b2c3"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (blob.size() - 48)));
}
BENCHMARK(BM_OpenImage1MiB)->Unit(benchmark::kMicrosecond);

// The key path alone: keychain read, Base64 decoding, the key lock.
void BM_ObtainKey(benchmark::State& state) {
  OneItemKeychain keychain;
  (void)velmora::privacy::seal_private_text(keychain, "", "x");  // creates the key
  for (auto _ : state) {
    benchmark::DoNotOptimize(velmora::privacy::obtain_local_data_key(keychain, velmora::privacy::KeyUse::Open));
  }
}
BENCHMARK(BM_ObtainKey);

}  // namespace

BENCHMARK_MAIN();
