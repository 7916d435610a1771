// The snapshots of the crash test: generation g of a small account whose every record, the number
// of to-dos and the tag links all change with g, so that a database holding a mix of two
// generations is told apart from either. The fingerprint is the content a save must keep exactly,
// in a canonical order (it ignores what loading adds or normalises).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::save::testing {

snapshot::AppSnapshot generation_snapshot(std::int64_t generation);
// The generation a snapshot carries in its settings, if any.
std::optional<std::int64_t> generation_of(const snapshot::AppSnapshot& snapshot);
std::string fingerprint(const snapshot::AppSnapshot& snapshot);

}  // namespace velmora::storage::save::testing
