// Folds SQLite sidecar files back into their databases before a data tree is copied. The copy
// leaves out "-wal" and "-journal" files, so committed changes still in a write-ahead log, or a
// hot rollback journal of an interrupted transaction, would otherwise be lost or leave a torn copy.
// Must run while no other connection writes the databases (start-up, or with the account database
// closed). Any thread.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace velmora::data_home {

// Opens every database in the tree that has a "-wal" or "-journal" sidecar (following the copy's
// skip rules, never following links) and checkpoints it (TRUNCATE), which also rolls back a hot
// journal. Fails with "无法整理数据库 " + database path + "：" + the reason when one cannot be.
std::expected<void, std::string> checkpoint_databases_in_tree(const std::filesystem::path& root);

}  // namespace velmora::data_home
