// embedgen <dist-dir> <out.cpp>
//
// Build tool: turns the web build (the Vite output folder) into a C++ source file that defines
// velmora::manifest::embedded_assets(): every file brotli-compressed (quality 11), with its MIME
// type, sorted by path, plus the SHA-256 digest of every script file in the hash-source form of a
// content security policy ("sha256-<base64>"). A missing or empty folder gives an empty table.
#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Asset {
  std::string path;  // "/" + path inside the folder, with "/" separators
  std::string mime;
  std::string original;
  std::string compressed;
};

std::string mime_for(const fs::path& file) {
  static const std::map<std::string, std::string> kTypes = {
      {".html", "text/html"},        {".js", "text/javascript"},   {".css", "text/css"},
      {".png", "image/png"},         {".svg", "image/svg+xml"},    {".wav", "audio/wav"},
      {".json", "application/json"}, {".txt", "text/plain"},       {".woff2", "font/woff2"},
      {".ico", "image/x-icon"},      {".webp", "image/webp"},
  };
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto it = kTypes.find(ext);
  return it == kTypes.end() ? "application/octet-stream" : it->second;
}

bool read_file(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool compress(const std::string& input, bool text, std::string& out) {
  std::size_t size = BrotliEncoderMaxCompressedSize(input.size());
  if (size == 0) size = input.size() + 1024;  // the bound is 0 when the input is too large to bound
  out.resize(size);
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC,
                             input.size(), reinterpret_cast<const std::uint8_t*>(input.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    return false;
  }
  out.resize(size);
  return true;
}

std::string sha256_source(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  std::string base64(4 * ((length + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), digest, static_cast<int>(length));
  base64.resize(static_cast<std::size_t>(written));
  return "sha256-" + base64;
}

// A C++ string literal body: printable ASCII as is, everything else as a three-digit octal
// escape (so a following digit can never join it).
void write_literal(std::ostream& out, std::string_view bytes) {
  constexpr std::size_t kPerLine = 96;
  out << '"';
  std::size_t column = 0;
  for (unsigned char c : bytes) {
    if (column >= kPerLine) {
      out << "\"\n    \"";
      column = 0;
    }
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      out << static_cast<char>(c);
      column += 1;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out << escape;
      column += 4;
    }
  }
  out << '"';
}

std::vector<Asset> collect(const fs::path& dist) {
  std::vector<Asset> assets;
  std::error_code ec;
  if (!fs::is_directory(dist, ec)) return assets;
  for (auto it = fs::recursive_directory_iterator(dist, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    Asset asset;
    asset.path = "/" + fs::relative(it->path(), dist).generic_string();
    asset.mime = mime_for(it->path());
    if (!read_file(it->path(), asset.original)) throw std::runtime_error("cannot read " + it->path().string());
    assets.push_back(std::move(asset));
  }
  if (ec) throw std::runtime_error("cannot walk " + dist.string() + ": " + ec.message());
  std::sort(assets.begin(), assets.end(), [](const Asset& a, const Asset& b) { return a.path < b.path; });
  return assets;
}

void compress_all(std::vector<Asset>& assets) {
  // Quality 11 is slow; spread the files over the machine's cores.
  const std::size_t workers = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::future<void>> running;
  std::size_t next = 0;
  auto take = [&]() -> Asset* { return next < assets.size() ? &assets[next++] : nullptr; };
  std::mutex mutex;
  for (std::size_t w = 0; w < workers; ++w) {
    running.push_back(std::async(std::launch::async, [&] {
      for (;;) {
        Asset* asset = nullptr;
        {
          std::lock_guard lock(mutex);
          asset = take();
        }
        if (asset == nullptr) return;
        const bool text = asset->mime.starts_with("text/") || asset->mime == "application/json" ||
                          asset->mime == "image/svg+xml";
        if (!compress(asset->original, text, asset->compressed)) {
          throw std::runtime_error("cannot compress " + asset->path);
        }
      }
    }));
  }
  for (auto& r : running) r.get();
}

void emit(std::ostream& out, const std::vector<Asset>& assets) {
  out << "// Generated by embedgen from the web build. Do not edit.\n"
         "#include <cstdint>\n\n"
         "#include \"manifest/manifest.hpp\"\n\n"
         "namespace velmora::manifest {\n";
  if (assets.empty()) {
    out << "\nconst AssetTable& embedded_assets() {\n"
           "  static const AssetTable table{};\n"
           "  return table;\n"
           "}\n\n"
           "}  // namespace velmora::manifest\n";
    return;
  }
  out << "namespace {\n\n";
  for (std::size_t i = 0; i < assets.size(); ++i) {
    out << "// " << assets[i].path << "\n";
    out << "const char kData" << i << "[] =\n    ";
    write_literal(out, assets[i].compressed);
    out << ";\n\n";
  }
  out << "}  // namespace\n\n"
         "const AssetTable& embedded_assets() {\n"
         "  static const AssetEntry entries[] = {\n";
  for (std::size_t i = 0; i < assets.size(); ++i) {
    out << "      {";
    write_literal(out, assets[i].path);
    out << ", ";
    write_literal(out, assets[i].mime);
    out << ", reinterpret_cast<const std::uint8_t*>(kData" << i << "), " << assets[i].compressed.size() << "u, "
        << assets[i].original.size() << "u},\n";
  }
  out << "  };\n";
  std::vector<std::string> digests;
  for (const Asset& asset : assets) {
    if (asset.mime == "text/javascript") digests.push_back(sha256_source(asset.original));
  }
  if (digests.empty()) {
    out << "  static const AssetTable table{entries, {}};\n";
  } else {
    out << "  static const std::string_view digests[] = {\n";
    for (const auto& d : digests) {
      out << "      ";
      write_literal(out, d);
      out << ",\n";
    }
    out << "  };\n"
           "  static const AssetTable table{entries, digests};\n";
  }
  out << "  return table;\n"
         "}\n\n"
         "}  // namespace velmora::manifest\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: embedgen <dist-dir> <out.cpp>\n";
    return 2;
  }
  try {
    std::vector<Asset> assets = collect(argv[1]);
    compress_all(assets);
    std::ostringstream text;
    emit(text, assets);
    // Write beside the target and rename, so an interrupted build leaves no half file behind.
    const fs::path out_path = argv[2];
    const fs::path temp = out_path.string() + ".part";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << text.str();
      if (!out.flush()) throw std::runtime_error("cannot write " + temp.string());
    }
    fs::rename(temp, out_path);
  } catch (const std::exception& e) {
    std::cerr << "embedgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
