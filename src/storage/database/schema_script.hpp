// The SQL text of the account database's file format: the creation script (17 tables, 10 indexes,
// 2 triggers), the cloud bookkeeping batch (8 tables, 2 indexes), and the list of columns that later
// versions added to older files, in the order the upgrade adds them. Every object is created only
// if it does not exist, so each script may run on any file. Constants; thread-safe.
#pragma once

#include <span>
#include <string_view>

namespace velmora::storage {

inline constexpr std::string_view kSchemaVersion = "17";

std::string_view creation_script();
std::string_view cloud_tables_script();

enum class UpgradeTable { Categories, Todos, AdvancedReminders };

struct ColumnUpgrade {
  UpgradeTable table;
  std::string_view column;
  std::string_view add_statement;
  std::string_view backfill_statement;  // empty when existing rows keep the column's default
};

std::span<const ColumnUpgrade> column_upgrades();

}  // namespace velmora::storage
