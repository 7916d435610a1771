// The error of every operation on the account database, and its display text (the text a command
// returns to the page). SQLite, file-system and JSON failures become Database, Io and Json.
// Plain values; thread-safe.
#pragma once

#include <expected>
#include <string>

namespace velmora::storage {

enum class StorageErrorKind {
  Database,
  Io,
  Json,
  InvalidLegacyDirectory,
  InvalidBackup,
  InvalidImport,
  EmptyOverwriteRefused,
};

struct StorageError {
  StorageErrorKind kind;
  std::string detail;  // SQLite's, the system's or the parser's message, or the variant's text

  static StorageError database(std::string text) { return {StorageErrorKind::Database, std::move(text)}; }
  static StorageError io(std::string text) { return {StorageErrorKind::Io, std::move(text)}; }
  static StorageError json(std::string text) { return {StorageErrorKind::Json, std::move(text)}; }
  static StorageError invalid_backup(std::string text) { return {StorageErrorKind::InvalidBackup, std::move(text)}; }
  static StorageError invalid_import(std::string text) { return {StorageErrorKind::InvalidImport, std::move(text)}; }
};

template <typename T>
using StorageResult = std::expected<T, StorageError>;

std::string storage_error_message(const StorageError& error);

}  // namespace velmora::storage
