// `StartupHealth`: what setup found when it opened the data home's own database: whether the
// previous run ended uncleanly, the database's status text ("healthy", "restored_backup",
// "reset_after_corruption"), the backup that replaced a damaged database and the folder the damaged
// files were moved to. Fixed once setup has filled it; read from any thread.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace velmora::app_state {

struct StartupHealth {
  bool previous_exit_unclean = false;
  std::string database_status = "healthy";
  std::optional<std::string> recovered_backup;
  std::optional<std::string> quarantined_database;
};

// {previousExitUnclean, databaseStatus, recoveredBackup, quarantinedDatabase}; absent ones are null.
inline nlohmann::ordered_json startup_health_json(const StartupHealth& health) {
  const auto text_or_null = [](const std::optional<std::string>& text) {
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
  };
  nlohmann::ordered_json value;
  value["previousExitUnclean"] = health.previous_exit_unclean;
  value["databaseStatus"] = health.database_status;
  value["recoveredBackup"] = text_or_null(health.recovered_backup);
  value["quarantinedDatabase"] = text_or_null(health.quarantined_database);
  return value;
}

}  // namespace velmora::app_state
