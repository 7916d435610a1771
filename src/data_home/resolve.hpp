// The start-up choice of the data home: finish or undo an interrupted move, follow the pointer,
// take over the older layouts (data directly in the app data folder, or in a folder beside it such
// as "Pemblor数据"), and otherwise create the default "Pemblor" beside the app data folder. Every
// data home chosen here carries ".pemblor-home" and is named by the pointer.
// Threading: runs once, on the setup thread, before anything else touches the data home.
// None of these operations logs.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace velmora::data_home {

// Makes an existing data home the chosen one: marks it, points to it, returns its canonical form.
// "所选位置不是Pemblor数据目录" when the folder is not a data home.
std::expected<std::filesystem::path, std::string> adopt_data_home(const std::filesystem::path& app_data_folder,
                                                                  const std::filesystem::path& folder);

// Looks for data left in another place (the app data folder itself and folders beside it), not
// counting `excluded`. When exactly one holds account data it is moved into the default place (or
// adopted where it is when that fails) and the path to use is returned; otherwise none.
std::expected<std::optional<std::filesystem::path>, std::string> adopt_found_data_home(
    const std::filesystem::path& app_data_folder, const std::filesystem::path& excluded);

// Setup's data-home step: creates the app data folder (0700), finishes or undoes an interrupted
// move, and chooses the data home. The error is the reason that follows "无法确定数据保存位置：".
std::expected<std::filesystem::path, std::string> prepare_data_home(const std::filesystem::path& app_data_folder);

// prepare_data_home with its failure as the whole text "无法确定数据保存位置：" + reason.
std::expected<std::filesystem::path, std::string> resolve_data_home(const std::filesystem::path& app_data_folder);

}  // namespace velmora::data_home
