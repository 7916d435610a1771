// Random text as stored in a JSON column of the account database, through the one reader of JSON
// text and the readers of the stored step and completion lists. Nothing may crash: a value past the
// nesting limit is refused, and whatever is read prints and reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/json_reader.hpp"
#include "storage/snapshot/record_writers.hpp"
#include "storage/snapshot/stored_text.hpp"

namespace {

using namespace velmora;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

template <class Records, class Write, class Read>
void round_trip(const Records& records, Write write, Read read) {
  const std::string text = write(records);
  auto again = read(text);
  check(again.has_value() && *again == records);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto value = lib::read_json(text)) {
    check(!lib::nested_deeper_than(text, lib::kMaxJsonDepth));
    auto again = lib::read_json(value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    check(again.has_value());
  } else if (lib::nested_deeper_than(text, lib::kMaxJsonDepth)) {
    check(value.error() == lib::kTooDeepText);
  }

  if (auto steps = storage::snapshot::deserialize_todo_step(text)) {
    round_trip(*steps, &storage::snapshot::serialize_todo_step, &storage::snapshot::deserialize_todo_step);
  }
  if (auto changes = storage::snapshot::deserialize_completion_time_changes(text)) {
    round_trip(*changes, &storage::snapshot::serialize_completion_time_change,
               &storage::snapshot::deserialize_completion_time_changes);
  }
  return 0;
}
