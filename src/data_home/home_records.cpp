/*
 * Turns the pointer and the move journal into text and back, and reads and writes the small files
 * that hold them. Writes go through write_text_atomically; the pointer is read with
 * read_small_file and trimmed, while journal text is parsed strictly for its three strings and
 * leniently for the `created` record. The journal must be written before the step it describes,
 * because a later clean-up relies on what it says was made in the target.
 */
#include "data_home/home_records.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "data_home/file_operations.hpp"
#include "data_home/layout.hpp"
#include "lib/json_reader.hpp"

namespace velmora::data_home {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(kWhiteSpace);
  // Text that is empty or only white space has no first character to keep; the early return also
  // keeps npos out of the length sum below. For " /a\n", first is 1 and last is 2, which gives the
  // two characters "/a".
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kWhiteSpace);
  return text.substr(first, last - first + 1);
}

// `object` must already be known to be a JSON object. The error text goes unchanged to the caller
// of parse_move_state.
std::expected<std::string, std::string> string_member(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end()) return std::unexpected(std::string("missing field `") + name + "`");
  if (!it->is_string()) return std::unexpected(std::string("invalid type for field `") + name + "`, expected a string");
  return it->get<std::string>();
}

// A path below the target: relative, and made only of names (no "." or "..").
bool is_plain_relative_path(const fs::path& path) {
  // These paths are later joined to the target for removal, and joining an absolute path would
  // replace the target altogether.
  if (path.empty() || path.has_root_path()) return false;
  for (const fs::path& part : path) {
    // "profiles/a" passes and "../a" fails. A trailing slash, as in "profiles/", yields an empty
    // last part and fails too.
    if (part.empty() || part == "." || part == "..") return false;
  }
  return true;
}

// The ordered JSON type keeps members in insertion order, so "target" is written before "entries".
nlohmann::ordered_json created_json(const CreatedInTarget& created) {
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (const fs::path& entry : created.entries) entries.push_back(entry.string());
  nlohmann::ordered_json json;
  json["target"] = created.target;
  json["entries"] = std::move(entries);
  return json;
}

// One bad entry discards the whole record rather than just that entry. cleanup_old_data_home then
// clears the target by its known data entry names instead of by this list.
std::optional<CreatedInTarget> created_from_json(const nlohmann::json& json) {
  const auto member = json.find("created");
  if (member == json.end() || !member->is_object()) return std::nullopt;
  const auto target = member->find("target");
  const auto entries = member->find("entries");
  if (target == member->end() || !target->is_boolean() || entries == member->end() || !entries->is_array()) {
    return std::nullopt;
  }
  CreatedInTarget created{target->get<bool>(), {}};
  for (const nlohmann::json& entry : *entries) {
    if (!entry.is_string()) return std::nullopt;
    fs::path path(entry.get<std::string>());
    if (!is_plain_relative_path(path)) return std::nullopt;
    created.entries.push_back(std::move(path));
  }
  return created;
}

}  // namespace

std::string_view stage_text(MoveStage stage) {
  switch (stage) {
    case MoveStage::copying:
      return "copying";
    case MoveStage::copied:
      return "copied";
    case MoveStage::switched:
      return "switched";
  }
  // Reached only by a value outside the enumeration; the switch covers every named stage.
  return "copying";
}

std::string serialize_move_state(const MoveState& state) {
  nlohmann::ordered_json json;
  json["from"] = state.from.string();
  json["to"] = state.to.string();
  json["stage"] = std::string(stage_text(state.stage));
  // An absent record differs from one with a false target and no entries: the first says that what
  // was made is unknown, the second that nothing was made.
  if (state.created) json["created"] = created_json(*state.created);
  return json.dump();
}

std::expected<MoveState, std::string> parse_move_state(std::string_view text) {
  auto read = lib::read_json(text);
  if (!read) return std::unexpected(std::move(read.error()));
  const nlohmann::json& json = *read;
  if (!json.is_object()) return std::unexpected(std::string("expected a JSON object"));
  auto from = string_member(json, "from");
  if (!from) return std::unexpected(std::move(from.error()));
  auto to = string_member(json, "to");
  if (!to) return std::unexpected(std::move(to.error()));
  auto stage = string_member(json, "stage");
  if (!stage) return std::unexpected(std::move(stage.error()));
  MoveState state{fs::path(*from), fs::path(*to), MoveStage::copying};
  if (*stage == "copying") {
    state.stage = MoveStage::copying;
  } else if (*stage == "copied") {
    state.stage = MoveStage::copied;
  } else if (*stage == "switched") {
    state.stage = MoveStage::switched;
  } else {
    // An unknown stage is refused rather than mapped to a default, since the stage tells how far
    // the move got.
    return std::unexpected("unknown variant `" + *stage + "`, expected one of `copying`, `copied`, `switched`");
  }
  // A malformed record leaves `created` empty but does not fail the parse, so from, to and stage
  // stay usable.
  state.created = created_from_json(json);
  return state;
}

std::expected<std::string, ReadFailure> read_small_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(ReadFailure{errno, std::strerror(errno)});
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before any data arrived; nothing is lost by reading again.
      if (errno == EINTR) continue;
      // errno is saved first because close may overwrite it.
      const int error = errno;
      ::close(fd);
      return std::unexpected(ReadFailure{error, std::strerror(error)});
    }
    // A read may return fewer bytes than the buffer holds, so only n bytes are added and the loop
    // runs until a read returns 0.
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

std::expected<std::optional<fs::path>, std::string> read_data_home_pointer(const fs::path& app_data_folder) {
  auto content = read_small_file(app_data_folder / kPointerFileName);
  if (!content) {
    // ENOENT also covers a missing app data folder. Other errors are reported, so an unreadable
    // pointer is not mistaken for one that was never set.
    if (content.error().error == ENOENT) return std::optional<fs::path>{};
    return std::unexpected("无法读取保存位置：" + content.error().text);
  }
  const std::string_view path = trimmed(*content);
  if (path.empty()) return std::optional<fs::path>{};
  // The path is returned as written in the file; whether it is absolute or exists is not checked
  // here.
  return std::optional<fs::path>{fs::path(std::string(path))};
}

// During a move this write is the switch to the new place, so it comes after the copy is in place
// and verified.
std::expected<void, std::string> write_data_home_pointer(const fs::path& app_data_folder, const fs::path& data_home) {
  return write_text_atomically(app_data_folder / kPointerFileName, data_home.string());
}

std::expected<void, std::string> write_move_state(const fs::path& app_data_folder, const MoveState& state) {
  return write_text_atomically(app_data_folder / kMoveJournalFileName, serialize_move_state(state));
}

void clear_move_state(const fs::path& app_data_folder) {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing; a journal that is already gone
  // is no error.
  fs::remove(app_data_folder / kMoveJournalFileName, ec);
}

std::expected<void, std::string> write_home_marker(const fs::path& folder) {
  return write_text_atomically(folder / kHomeMarkerName, kHomeMarkerText);
}

}  // namespace velmora::data_home
