/*
 * Builds the display text of a storage error from a fixed Chinese label for its kind and, usually,
 * its detail.
 */
#include "storage/database/storage_error.hpp"

namespace velmora::storage {

std::string storage_error_message(const StorageError& error) {
  switch (error.kind) {
    case StorageErrorKind::Database: return "数据库错误：" + error.detail;
    case StorageErrorKind::Io: return "文件错误：" + error.detail;
    case StorageErrorKind::Json: return "数据格式错误：" + error.detail;
    case StorageErrorKind::InvalidLegacyDirectory: return "旧数据目录无效：" + error.detail;
    case StorageErrorKind::InvalidBackup: return "备份文件无效：" + error.detail;
    case StorageErrorKind::InvalidImport: return "导入数据无效：" + error.detail;
    // This refusal has one fixed text; `detail` is not shown.
    case StorageErrorKind::EmptyOverwriteRefused: return "拒绝用未加载的空面板覆盖已有待办";
  }
  // Reached only when `kind` holds no named value.
  return error.detail;
}

}  // namespace velmora::storage
