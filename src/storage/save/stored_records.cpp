#include "storage/save/stored_records.hpp"

#include "storage/load/row_mappers.hpp"
#include "storage/snapshot/record_fields.hpp"

namespace velmora::storage::save {

// The rows are read as the load reads them, in no particular order.
StorageResult<std::vector<snapshot::CategoryRecord>> read_stored_categories(Connection& connection) {
  return load::load_rows(connection, snapshot::select_columns<snapshot::CategoryRecord>(),
                         &load::map_row<snapshot::CategoryRecord>);
}

StorageResult<std::vector<snapshot::NoteRecord>> read_stored_plain_notes(Connection& connection) {
  return load::load_rows(connection, snapshot::select_columns<snapshot::NoteRecord>(),
                         &load::map_row<snapshot::NoteRecord>);
}

}  // namespace velmora::storage::save
