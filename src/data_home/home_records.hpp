// The two records of the app data folder: the pointer "data-home.txt" (the data home's path as
// text) and the move journal "data-home-move.json" (`MoveState`, compact JSON {"from","to","stage"}
// followed, once the move has recorded what it makes in the target, by "created":{"target","entries"}).
// Both are written atomically. Threading: any thread; the only writers are start-up and the move,
// which never run at the same time.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::data_home {

enum class MoveStage {
  copying,   // the copy into the staging folder has begun
  copied,    // the staging copy is complete and verified
  switched,  // the pointer names the new place
};

std::string_view stage_text(MoveStage stage);

// What a move made in its target, so that undoing it removes that and nothing of what was there.
struct CreatedInTarget {
  bool target = false;                         // the move made the target folder itself
  std::vector<std::filesystem::path> entries;  // else: paths relative to the target, each new with all inside it
};

struct MoveState {
  std::filesystem::path from;
  std::filesystem::path to;
  MoveStage stage = MoveStage::copying;
  // None in a journal written before moves kept this record.
  std::optional<CreatedInTarget> created = std::nullopt;
};

std::string serialize_move_state(const MoveState& state);
// Other members are ignored; a missing member, another stage text or malformed JSON fails with the
// parser's message. A "created" member that is not an object with a boolean "target" and an array
// "entries" of relative paths free of "." and ".." leaves `created` empty.
std::expected<MoveState, std::string> parse_move_state(std::string_view json);

// None when the file is missing, empty or only white space; surrounding white space is ignored.
// A read failure gives "无法读取保存位置：" and the system's text.
std::expected<std::optional<std::filesystem::path>, std::string> read_data_home_pointer(
    const std::filesystem::path& app_data_folder);
std::expected<void, std::string> write_data_home_pointer(const std::filesystem::path& app_data_folder,
                                                         const std::filesystem::path& data_home);

std::expected<void, std::string> write_move_state(const std::filesystem::path& app_data_folder, const MoveState& state);
// Deletes the journal, ignoring failure.
void clear_move_state(const std::filesystem::path& app_data_folder);

// Writes ".pemblor-home" ("Pemblor") into the folder.
std::expected<void, std::string> write_home_marker(const std::filesystem::path& folder);

// The whole content of a small file; the error is the system's text (errno kept for the caller
// that treats a missing file differently).
struct ReadFailure {
  int error = 0;
  std::string text;
};
std::expected<std::string, ReadFailure> read_small_file(const std::filesystem::path& path);

}  // namespace velmora::data_home
