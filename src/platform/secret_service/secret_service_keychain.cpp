#include "platform/secret_service/secret_service_keychain.hpp"

#include <memory>
#include <string>

#include <libsecret/secret.h>

namespace velmora::platform::secret_service {
namespace {

// Items of this program: generic passwords addressed by service and account. The schema name is
// stored with each item and matched on search, so another application's item that happens to
// carry the same two attributes is never read, replaced or removed.
const SecretSchema kGenericPasswordSchema = {
    "com.pemblor.desktop.GenericPassword",
    SECRET_SCHEMA_NONE,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

struct ObjectUnref {
  void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
struct ErrorFree {
  void operator()(GError* error) const noexcept { g_error_free(error); }
};
struct TableUnref {
  void operator()(GHashTable* table) const noexcept { g_hash_table_unref(table); }
};
struct ObjectListFree {
  void operator()(GList* list) const noexcept { g_list_free_full(list, g_object_unref); }
};
struct ValueUnref {
  // libsecret keeps secret values in its secure memory, which it zeroes when freeing.
  void operator()(SecretValue* value) const noexcept { secret_value_unref(value); }
};

using ServicePtr = std::unique_ptr<SecretService, ObjectUnref>;
using CollectionPtr = std::unique_ptr<SecretCollection, ObjectUnref>;
using ItemPtr = std::unique_ptr<SecretItem, ObjectUnref>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using TablePtr = std::unique_ptr<GHashTable, TableUnref>;
using ItemListPtr = std::unique_ptr<GList, ObjectListFree>;
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

// D-Bus strings must be UTF-8 without NUL; anything else would reach libsecret as a truncated
// name (addressing another item) or abort inside GVariant.
bool valid_name(std::string_view text) {
  return text.find('\0') == std::string_view::npos &&
         g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

TablePtr attributes_for(std::string_view service, std::string_view account) {
  TablePtr table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
  g_hash_table_insert(table.get(), g_strdup("service"), g_strndup(service.data(), service.size()));
  g_hash_table_insert(table.get(), g_strdup("account"), g_strndup(account.data(), account.size()));
  return table;
}

// The default collection, which must already be unlocked. A locked one is never unlocked from
// here: unlocking asks the user for the keyring password in a desktop prompt, and this program
// never raises a keychain prompt. A locked collection fails with `failure_text` (never "no item");
// the unavailable text stands for a service that cannot be reached or has no default collection.
std::expected<CollectionPtr, std::string> unlocked_default_collection(std::string_view failure_text) {
  GError* raw_error = nullptr;
  ServicePtr service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw_error));
  ErrorPtr error(raw_error);
  if (!service) return std::unexpected(std::string(kKeychainUnavailableText));

  raw_error = nullptr;
  CollectionPtr collection(secret_collection_for_alias_sync(service.get(), SECRET_COLLECTION_DEFAULT,
                                                            SECRET_COLLECTION_NONE, nullptr, &raw_error));
  error.reset(raw_error);
  // No default collection is not "no item": the item may live in a keyring the service cannot
  // show right now, so every operation fails instead of guessing.
  if (!collection) return std::unexpected(std::string(kKeychainUnavailableText));
  if (secret_collection_get_locked(collection.get())) return std::unexpected(std::string(failure_text));
  return collection;
}

// Every item of ours with this service and account in `collection` (search failure: error).
std::expected<ItemListPtr, std::string> find_items(SecretCollection* collection, std::string_view service,
                                                   std::string_view account, std::string_view failure_text) {
  TablePtr attributes = attributes_for(service, account);
  GError* raw_error = nullptr;
  GList* items = secret_collection_search_sync(collection, &kGenericPasswordSchema, attributes.get(),
                                               SECRET_SEARCH_ALL, nullptr, &raw_error);
  ItemListPtr list(items);
  ErrorPtr error(raw_error);
  if (error) return std::unexpected(std::string(failure_text));
  return list;
}

}  // namespace

std::expected<std::optional<SecretBytes>, std::string> SecretServiceKeychain::load(std::string_view service,
                                                                                  std::string_view account) {
  const std::string failure(kKeychainReadFailedText);
  if (!valid_name(service) || !valid_name(account)) return std::unexpected(failure);
  auto collection = unlocked_default_collection(failure);
  if (!collection) return std::unexpected(collection.error());
  auto items = find_items(collection->get(), service, account, failure);
  if (!items) return std::unexpected(items.error());
  if (!*items) return std::optional<SecretBytes>{};  // the service says: no such item

  auto* item = static_cast<SecretItem*>((*items)->data);
  GError* raw_error = nullptr;
  gboolean loaded = secret_item_load_secret_sync(item, nullptr, &raw_error);
  ErrorPtr error(raw_error);
  if (!loaded || error) return std::unexpected(failure);
  ValuePtr value(secret_item_get_secret(item));
  if (!value) return std::unexpected(failure);  // still locked, or the service withheld it

  gsize length = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(secret_value_get(value.get(), &length));
  // One allocation of the exact size, so no partial copy is left behind in freed memory.
  return std::optional<SecretBytes>(SecretBytes(bytes, bytes + length));
}

Status SecretServiceKeychain::store(std::string_view service, std::string_view account,
                                    std::span<const std::uint8_t> secret) {
  const std::string failure(kKeychainWriteFailedText);
  if (!valid_name(service) || !valid_name(account)) return std::unexpected(failure);
  auto collection = unlocked_default_collection(failure);
  if (!collection) return std::unexpected(collection.error());

  TablePtr attributes = attributes_for(service, account);
  // secret_value_new copies into libsecret's secure memory; the caller's buffer stays theirs.
  ValuePtr value(secret_value_new(reinterpret_cast<const gchar*>(secret.data()),
                                  static_cast<gssize>(secret.size()), "application/octet-stream"));
  const std::string label(service);
  GError* raw_error = nullptr;
  ItemPtr item(secret_item_create_sync(collection->get(), &kGenericPasswordSchema, attributes.get(),
                                       label.c_str(), value.get(), SECRET_ITEM_CREATE_REPLACE, nullptr,
                                       &raw_error));
  ErrorPtr error(raw_error);
  if (!item || error) return std::unexpected(failure);
  return {};
}

Status SecretServiceKeychain::remove(std::string_view service, std::string_view account) {
  const std::string failure(kKeychainClearFailedText);
  if (!valid_name(service) || !valid_name(account)) return std::unexpected(failure);
  auto collection = unlocked_default_collection(failure);
  if (!collection) return std::unexpected(collection.error());
  auto items = find_items(collection->get(), service, account, failure);
  if (!items) return std::unexpected(items.error());
  // Duplicates can exist when another tool created items without replacing; remove them all.
  for (GList* node = items->get(); node != nullptr; node = node->next) {
    GError* raw_error = nullptr;
    gboolean deleted = secret_item_delete_sync(static_cast<SecretItem*>(node->data), nullptr, &raw_error);
    ErrorPtr error(raw_error);
    if (!deleted || error) return std::unexpected(failure);
  }
  return {};
}

}  // namespace velmora::platform::secret_service
