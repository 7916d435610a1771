// Readers of the value kinds every snapshot record is made of (text, optional text, whole number,
// byte, optional count, real number, flag, and the lists). Each accepts exactly the JSON values of
// its kind and otherwise fails with the JSON reader's text: "invalid type: <found>, expected
// <wanted>" for a value of another kind (a fraction counts as another kind for the integers; null
// is another kind unless the kind is optional), "invalid value: ..." for an integer out of range.
// <wanted> is "a string", "a boolean", "i64", "u8", "u32", "f64" or "a sequence".
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/snapshot/read_error.hpp"
#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::snapshot::kind {

ReadStatus text(const Json& v, std::string& out);
ReadStatus optional_text(const Json& v, std::optional<std::string>& out);
ReadStatus whole(const Json& v, std::int64_t& out);
ReadStatus optional_whole(const Json& v, std::optional<std::int64_t>& out);
ReadStatus byte(const Json& v, std::uint8_t& out);
ReadStatus optional_count(const Json& v, std::optional<std::uint32_t>& out);
ReadStatus real(const Json& v, double& out);
ReadStatus optional_real(const Json& v, std::optional<double>& out);
ReadStatus flag(const Json& v, bool& out);
ReadStatus text_list(const Json& v, std::vector<std::string>& out);
ReadStatus whole_list(const Json& v, std::vector<std::int64_t>& out);
ReadStatus free_json_list(const Json& v, std::vector<Json>& out);

// "invalid type: <found>, expected <wanted>" as a read error at the current place.
ReadError wrong_type(const Json& found, std::string_view wanted);

}  // namespace velmora::storage::snapshot::kind
