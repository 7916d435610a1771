#include "storage/snapshot/stored_text.hpp"

#include <algorithm>
#include <bitset>
#include <optional>
#include <cstdint>

#include "lib/json_reader.hpp"
#include "storage/snapshot/read_error.hpp"
#include "storage/snapshot/record_reading.hpp"

namespace velmora::storage::snapshot {
namespace {

// Builds the tree as nlohmann's own builder does, and additionally remembers, for each open
// object at the guarded depth, which guarded keys it has seen.
class GuardingBuilder final : public nlohmann::json_sax<Json> {
 public:
  GuardingBuilder(std::span<const std::string_view> guarded, std::size_t depth) : guarded_(guarded), depth_(depth) {}

  bool null() override { return place(Json(nullptr)); }
  bool boolean(bool v) override { return place(Json(v)); }
  bool number_integer(number_integer_t v) override { return place(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return place(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return place(Json(v)); }
  bool string(string_t& v) override { return place(Json(std::move(v))); }
  bool binary(binary_t& v) override { return place(Json(std::move(v))); }

  bool start_object(std::size_t) override {
    if (!place(Json::object())) return false;
    if (!open(last_)) return false;
    if (open_.size() == depth_) {
      seen_ = 0;
      ++objects_at_depth_;
    }
    return true;
  }
  bool end_object() override {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    if (!place(Json::array())) return false;
    return open(last_);
  }
  bool end_array() override {
    open_.pop_back();
    return true;
  }

  bool key(string_t& k) override {
    if (open_.size() == depth_) {
      const auto at = std::find(guarded_.begin(), guarded_.end(), std::string_view(k));
      if (at != guarded_.end()) {
        const std::uint64_t bit = std::uint64_t{1} << (at - guarded_.begin());
        if (seen_ & bit) {
          ReadError error{{}, "duplicate field `" + k + "`"};
          // Objects at depth 2 are the elements of the top array: name the position.
          if (depth_ == 2) error = at_index(std::move(error), objects_at_depth_ - 1);
          error_ = error.text();
          return false;
        }
        seen_ |= bit;
      }
    }
    key_ = std::move(k);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    std::string what = ex.what();
    // "[json.exception.parse_error.101] parse error at ...": keep the part after the tag.
    if (const auto close = what.find("] "); what.starts_with("[json.exception.") && close != std::string::npos) {
      what.erase(0, close + 2);
    }
    error_ = std::move(what);
    return false;
  }

  Json root;
  std::string error_;

 private:
  // Enters a container; refuses one nested deeper than the limit of every JSON read.
  bool open(Json* container) {
    if (open_.size() == lib::kMaxJsonDepth) {
      error_ = lib::kTooDeepText;
      return false;
    }
    open_.push_back(container);
    return true;
  }

  bool place(Json value) {
    if (open_.empty()) {
      root = std::move(value);
      last_ = &root;
      return true;
    }
    Json& parent = *open_.back();
    if (parent.is_object()) {
      Json& slot = parent.get_ref<Json::object_t&>()[key_];
      slot = std::move(value);  // a repeated key keeps its last value
      last_ = &slot;
    } else {
      auto& items = parent.get_ref<Json::array_t&>();
      items.push_back(std::move(value));
      last_ = &items.back();
    }
    return true;
  }

  std::span<const std::string_view> guarded_;
  std::size_t depth_;
  std::vector<Json*> open_;
  Json* last_ = nullptr;
  std::string key_;
  std::uint64_t seen_ = 0;
  std::size_t objects_at_depth_ = 0;
};

// Reads a stored list of records straight into the records, as the program writes them: an array
// of objects whose keys are all the record's own, each given once, with values of the plain kinds
// (a string, null for an optional text, true or false, a whole number of up to 18 digits). A record
// without extras must give every key, so that no default is to be made. Anything else (nullopt)
// goes to the tree and the record readers, which answer it as before; text this reader takes gives
// the records they would give, without building the tree.
template <class Record>
class PlainListReader {
 public:
  explicit PlainListReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  std::optional<std::vector<Record>> read() {
    std::vector<Record> out;
    skip_space();
    if (!take('[')) return std::nullopt;
    skip_space();
    if (!take(']')) {
      for (;;) {
        skip_space();
        if (!record(out.emplace_back())) return std::nullopt;
        skip_space();
        if (take(',')) continue;
        if (!take(']')) return std::nullopt;
        break;
      }
    }
    skip_space();
    if (at_ != end_) return std::nullopt;
    return out;
  }

 private:
  static constexpr std::size_t kFields = field_count<Record>;

  void skip_space() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }
  bool take(char c) {
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }
  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool record(Record& out) {
    if (!take('{')) return false;
    std::bitset<kFields> given;
    skip_space();
    if (!take('}')) {
      for (;;) {
        skip_space();
        key_.clear();
        if (!lib::read_json_string(at_, end_, key_)) return false;
        skip_space();
        if (!take(':')) return false;
        skip_space();
        if (!field(out, given)) return false;
        skip_space();
        if (take(',')) continue;
        if (!take('}')) return false;
        break;
      }
    }
    if constexpr (requires { out.extras; }) {
      return true;  // absent keys keep the plain defaults, as in the record reader
    } else {
      return given.all();
    }
  }

  // The value of the field named by `key_`; false for a key the record does not know or gave before.
  bool field(Record& out, std::bitset<kFields>& given) {
    std::size_t index = 0;
    bool read = false;
    each_field<Record>([&](const auto& f) {
      if (!read && !given[index] && f.key == key_) {
        given.set(index);
        read = value(out.*f.member, f.kind);
      }
      ++index;
    });
    return read;
  }

  bool value(std::string& out, as::Text) { return lib::read_json_string(at_, end_, out); }
  bool value(std::optional<std::string>& out, as::OptionalText) {
    if (literal("null")) return true;
    return lib::read_json_string(at_, end_, out.emplace());
  }
  bool value(bool& out, as::Flag) {
    out = at_ != end_ && *at_ == 't';
    return out ? literal("true") : literal("false");
  }
  bool value(std::int64_t& out, as::Whole) {
    const bool negative = take('-');
    const char* digits = at_;
    std::int64_t magnitude = 0;
    while (at_ != end_ && *at_ >= '0' && *at_ <= '9') magnitude = magnitude * 10 + (*at_++ - '0');
    const auto count = at_ - digits;
    if (count == 0 || count > 18 || (count > 1 && *digits == '0')) return false;
    if (at_ != end_ && (*at_ == '.' || *at_ == 'e' || *at_ == 'E')) return false;  // not a whole number
    out = negative ? -magnitude : magnitude;
    return true;
  }
  template <class Value, class Kind>
  bool value(Value&, Kind) {
    return false;
  }

  const char* at_;
  const char* end_;
  std::string key_;
};

template <class Record>
std::expected<std::vector<Record>, std::string> read_stored_list(std::string_view text,
                                                                 std::span<const std::string_view> known) {
  if (auto records = PlainListReader<Record>(text).read()) return std::move(*records);
  auto tree = parse_guarding_keys(text, known, 2);
  if (!tree) return std::unexpected(std::move(tree.error()));
  std::vector<Record> out;
  auto error = detail::read_records(*tree, out);
  if (error) return std::unexpected(error->text());
  return out;
}

}  // namespace

std::expected<Json, std::string> parse_guarding_keys(std::string_view text, std::span<const std::string_view> guarded,
                                                     std::size_t depth) {
  // Stored text this program wrote repeats no key: it needs no guard, and the fast reader gives the
  // same tree several times faster.
  if (auto tree = lib::read_json_with_unique_keys(text)) return std::move(*tree);
  GuardingBuilder builder(guarded, depth);
  const bool ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true);
  if (!ok) return std::unexpected(builder.error_.empty() ? std::string("invalid JSON text") : builder.error_);
  return std::move(builder.root);
}

std::expected<std::vector<TodoStep>, std::string> deserialize_todo_step(std::string_view text) {
  return read_stored_list<TodoStep>(text, record_keys<TodoStep>);
}

std::expected<std::vector<CompletionTimeChange>, std::string> deserialize_completion_time_changes(
    std::string_view text) {
  return read_stored_list<CompletionTimeChange>(text, record_keys<CompletionTimeChange>);
}

}  // namespace velmora::storage::snapshot
