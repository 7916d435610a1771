// Remarks and their images along repeat series. The web UI creates the next occurrence of a
// repeating to-do (or repeats a step) without a remark of its own; during a save, after the record
// tables are written, such records receive the remark of the occurrence they repeat, with copies
// of its images that belong to them, and a version mark so that a remark is copied again (once)
// when the series' content version changes. Nothing here changes the snapshot: only the local
// remark, remark-version, image and image-copy tables are written.
//
// A remark image that no longer exists under its record is skipped (the node keeps its id and the
// skip is counted for the caller to log), so one lost image cannot make every later save fail; an
// image id that belongs to another record is refused.
//
// Threading: the caller holds the account slot's lock and runs this inside the save's savepoint.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "storage/database/connection.hpp"
#include "storage/database/storage_error.hpp"
#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::save {

inline constexpr char kRichNotePrefix[] = "vm-rich-note-v1:";
inline constexpr char kRemarkImageRefusedText[] = "重复待办图片继承失败：原图片不存在或归属不匹配";

// A to-do's own remark (empty step id) or the remark of one of its steps.
struct RemarkAddress {
  std::string_view todo;
  std::string_view step;
  friend bool operator==(const RemarkAddress&, const RemarkAddress&) = default;
};

struct InheritanceReport {
  std::size_t missing_images = 0;  // image nodes whose source image no longer exists
};

// Gives the target the source's remark (with its own image copies) unless the target has one and
// `overwrite` is false. A source without a remark, or with one that is not a rich note, gives nothing.
StorageResult<void> copy_remark_document(Connection& connection, RemarkAddress source, RemarkAddress target,
                                         bool overwrite, InheritanceReport& report);

// Copies the source's remark over the target's once per content version (not when they are the
// same address) and records the version.
StorageResult<void> set_remark_version(Connection& connection, RemarkAddress source, RemarkAddress target,
                                       std::string_view version, InheritanceReport& report);

// Both passes over the to-dos of the snapshot being saved: parent chains, then content versions.
StorageResult<void> inherit_remarks(Connection& connection, const std::vector<snapshot::TodoRecord>& todos,
                                    InheritanceReport& report);

}  // namespace velmora::storage::save
