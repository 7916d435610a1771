/*
 * Finds, reads, writes and deletes a keyring item through libsecret's blocking calls.
 * open_unlocked() has to succeed first, since find() and add() use the collection it stores.
 * replace_found() and delete_found() act on the item that find() kept, and found_secret() on the
 * value loaded when find() was asked for it. These objects stay in the members as owned references
 * until the destructor drops them.
 */
#include "credentials/secret_service_keychain.hpp"

#include <libsecret/secret.h>

#include "credentials/wipe.hpp"

namespace pemblor::credentials {
namespace {

// With SECRET_SCHEMA_NONE the schema name takes part in matching, so items of another schema with
// equal attributes are not found. The null name ends the attribute list.
const SecretSchema generic_password_schema = {
    "com.pemblor.desktop.GenericPassword",
    SECRET_SCHEMA_NONE,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Error texts of the service are dropped unread: they never reach the parent (one status byte
// stands for all of them) and the helper writes nothing anywhere else.
bool succeeded(gboolean ok, GError* error) {
  // Takes ownership of the error. The caller's own pointer is not reset, so it may be passed to
  // another call only after a success, when it is still null.
  if (error != nullptr) g_error_free(error);
  return ok != FALSE && error == nullptr;
}

GHashTable* item_attributes(const std::string& service, const std::string& account) {
  // Created without free functions, so the table only borrows the literals and the c_str()
  // pointers; both strings must outlive it and stay unmodified.
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
  g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
  return attributes;
}

// Wraps the received secret without copying it; the caller's buffer is zeroed by its owner.
SecretValue* wrap_secret(std::span<const unsigned char> secret) {
  static char empty = '\0';
  // An empty span may hold a null pointer, so a static byte supplies the address while the length
  // stays 0. Otherwise the caller's buffer must outlive the value.
  char* bytes = secret.empty() ? &empty : reinterpret_cast<char*>(const_cast<unsigned char*>(secret.data()));
  return secret_value_new_full(bytes, static_cast<gssize>(secret.size()), "application/octet-stream", [](gpointer) {});
}

}  // namespace

SecretServiceKeychain::~SecretServiceKeychain() {
  if (secret_ != nullptr) {
    auto* value = static_cast<SecretValue*>(secret_);
    gsize length = 0;
    // secret_value_get returns the value's own buffer, not a copy, so the wipe must come before
    // the unref that may free it.
    const gchar* bytes = secret_value_get(value, &length);
    wipe(const_cast<gchar*>(bytes), length);
    secret_value_unref(value);
  }
  if (item_ != nullptr) g_object_unref(item_);
  if (collection_ != nullptr) g_object_unref(collection_);
  if (service_ != nullptr) g_object_unref(service_);
}

bool SecretServiceKeychain::open_unlocked() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (!succeeded(service != nullptr, error)) return false;
  service_ = service;
  SecretCollection* collection = secret_collection_for_alias_sync(service, "default", SECRET_COLLECTION_NONE, nullptr, &error);
  if (!succeeded(collection != nullptr, error)) return false;
  collection_ = collection;
  return secret_collection_get_locked(collection) == FALSE;
}

Lookup SecretServiceKeychain::find(const std::string& service, const std::string& account, bool load_secret) {
  GHashTable* attributes = item_attributes(service, account);
  GError* error = nullptr;
  // No SECRET_SEARCH_UNLOCK: the collection is already known to be unlocked, and asking to unlock
  // anything could show a prompt.
  const auto flags = static_cast<SecretSearchFlags>(load_secret ? SECRET_SEARCH_LOAD_SECRETS : SECRET_SEARCH_NONE);
  GList* items = secret_collection_search_sync(static_cast<SecretCollection*>(collection_), &generic_password_schema,
                                               attributes, flags, nullptr, &error);
  g_hash_table_unref(attributes);
  if (error != nullptr) {
    g_error_free(error);
    g_list_free_full(items, g_object_unref);
    return Lookup::failed;
  }
  if (items == nullptr) return Lookup::not_found;
  // The item gets its own reference before the list is freed, because freeing drops the references
  // the list held.
  item_ = g_object_ref(items->data);
  g_list_free_full(items, g_object_unref);
  if (!load_secret) return Lookup::found;
  auto* item = static_cast<SecretItem*>(item_);
  if (secret_item_get_locked(item)) return Lookup::failed;
  secret_ = secret_item_get_secret(item);
  // The search may deliver the item without its secret; then a separate load is made and the value
  // is fetched again.
  if (secret_ == nullptr && !succeeded(secret_item_load_secret_sync(item, nullptr, &error), error)) return Lookup::failed;
  if (secret_ == nullptr) secret_ = secret_item_get_secret(item);
  return secret_ != nullptr ? Lookup::found : Lookup::failed;
}

// The span points into secret_ and is valid only while this object lives. It is empty both for an
// empty secret and when none was loaded.
std::span<const unsigned char> SecretServiceKeychain::found_secret() {
  if (secret_ == nullptr) return {};
  gsize length = 0;
  const gchar* bytes = secret_value_get(static_cast<SecretValue*>(secret_), &length);
  return {reinterpret_cast<const unsigned char*>(bytes), length};
}

// The service name doubles as the item's label.
bool SecretServiceKeychain::add(const std::string& service, const std::string& account,
                                std::span<const unsigned char> secret) {
  GHashTable* attributes = item_attributes(service, account);
  SecretValue* value = wrap_secret(secret);
  GError* error = nullptr;
  // Replacing keeps one item per service and account even if another run added it meanwhile.
  SecretItem* item = secret_item_create_sync(static_cast<SecretCollection*>(collection_), &generic_password_schema,
                                             attributes, service.c_str(), value, SECRET_ITEM_CREATE_REPLACE, nullptr,
                                             &error);
  secret_value_unref(value);
  g_hash_table_unref(attributes);
  if (item != nullptr) g_object_unref(item);
  return succeeded(item != nullptr, error);
}

bool SecretServiceKeychain::replace_found(std::span<const unsigned char> secret) {
  SecretValue* value = wrap_secret(secret);
  GError* error = nullptr;
  const gboolean ok = secret_item_set_secret_sync(static_cast<SecretItem*>(item_), value, nullptr, &error);
  secret_value_unref(value);
  return succeeded(ok, error);
}

bool SecretServiceKeychain::delete_found() {
  GError* error = nullptr;
  const gboolean ok = secret_item_delete_sync(static_cast<SecretItem*>(item_), nullptr, &error);
  return succeeded(ok, error);
}

}  // namespace pemblor::credentials
