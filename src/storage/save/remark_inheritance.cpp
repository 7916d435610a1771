/*
 * Gives repeated to-dos and repeated steps the remark of the record they repeat, reading the
 * to-dos from memory and changing only local remark tables. `inherit_remarks` makes two passes:
 * parent chains fill in remarks that are absent, then content versions replace remarks whose
 * recorded version differs. Both passes end in `copy_remark_document`, which parses the source's
 * rich note, lets `ImageCopier` swap its image ids for copies owned by the target and stores the
 * result. An error stops the pass at once and is handed up; rows already written are not undone
 * here, so the caller's savepoint has to discard them.
 */
#include "storage/save/remark_inheritance.hpp"

#include <sqlite3.h>

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "storage/snapshot/record_defaults.hpp"

namespace velmora::storage::save {
namespace {

namespace snap = snapshot;
// The document keeps the member order the web UI wrote.
using Document = nlohmann::ordered_json;

std::unexpected<StorageError> database_error(std::string text) {
  return std::unexpected(StorageError::database(std::move(text)));
}

// An empty address part is the empty text, never NULL (a default view has no data pointer).
SqlResult bind(Statement& statement, int index, std::string_view text) {
  return statement.bind_text(index, text.data() != nullptr ? text : std::string_view(""));
}

// Runs a cached statement with text parameters; the first column of the first row, if any.
StorageResult<std::optional<std::string>> query_text(Connection& connection, std::string_view sql,
                                                     std::initializer_list<std::string_view> params) {
  auto statement = connection.cached(sql);
  if (!statement) return database_error(std::move(statement.error()));
  // SQLite numbers parameters from 1, so the first list entry becomes ?1.
  int index = 1;
  for (const auto param : params) {
    if (auto bound = bind(*statement, index++, param); !bound) return database_error(std::move(bound.error()));
  }
  auto row = statement->step();
  if (!row) return database_error(std::move(row.error()));
  // No row and a NULL column both come back as an absent value; callers cannot tell them apart.
  if (!*row || statement->column_is_null(0)) return std::optional<std::string>();
  // The text is copied out because SQLite keeps column memory valid only until the statement is
  // stepped, reset or finalized.
  return std::optional<std::string>(statement->column_text(0));
}

// Runs a cached statement with text parameters; the number of rows it changed.
StorageResult<int> execute(Connection& connection, std::string_view sql, std::initializer_list<std::string_view> params) {
  auto statement = connection.cached(sql);
  if (!statement) return database_error(std::move(statement.error()));
  int index = 1;
  for (const auto param : params) {
    if (auto bound = bind(*statement, index++, param); !bound) return database_error(std::move(bound.error()));
  }
  if (auto done = statement->run(); !done) return database_error(std::move(done.error()));
  // This is the count of the connection's latest INSERT, UPDATE or DELETE, so it must be read
  // before another statement runs. `copy_of` relies on 0 meaning that its INSERT ... SELECT
  // matched no source row.
  return sqlite3_changes(connection.handle());
}

// Gives the image nodes of one document the ids of the target's copies. One source image yields
// one copy per target however often the document (or a later copy of it) names it.
class ImageCopier {
 public:
  // The addresses hold string views and the report is a reference, so whatever they refer to must
  // outlive the copier.
  ImageCopier(Connection& connection, RemarkAddress source, RemarkAddress target, InheritanceReport& report)
      : connection_(connection), source_(source), target_(target), report_(report) {}

  // Walks the note depth first and rewrites `attachmentId` in place. Parts that are absent or have
  // an unexpected type are passed over without an error, so such nodes keep what they hold.
  StorageResult<void> walk(Document& node) {
    if (!node.is_object()) return {};
    if (const auto type = node.find("type"); type != node.end() && *type == "noteImage") {
      if (const auto attrs = node.find("attrs"); attrs != node.end() && attrs->is_object()) {
        if (const auto id = attrs->find("attachmentId"); id != attrs->end() && id->is_string()) {
          auto copy = copy_of(id->get<std::string>());
          if (!copy) return std::unexpected(std::move(copy.error()));
          if (!copy->empty()) *id = *copy;
        }
      }
    }
    if (const auto content = node.find("content"); content != node.end() && content->is_array()) {
      for (auto& child : *content) {
        if (auto done = walk(child); !done) return done;
      }
    }
    return {};
  }

 private:
  // The copy's id; empty when the source image no longer exists (the node is left as it is).
  StorageResult<std::string> copy_of(const std::string& source_id) {
    // A second mention of an image in the same document ends here, also when the image was found
    // to be gone, so `missing_images` rises once per image and document.
    if (const auto known = copies_.find(source_id); known != copies_.end()) return known->second;
    // An earlier save may have copied this image for the same target. Reusing that id keeps a
    // repeated overwrite from adding another image row each time.
    auto earlier = query_text(connection_,
                              "SELECT image_id FROM todo_local_image_copies WHERE source_id=?1 AND todo_id=?2 AND step_id=?3",
                              {source_id, target_.todo, target_.step});
    if (!earlier) return std::unexpected(std::move(earlier.error()));
    if (*earlier) return copies_[source_id] = **earlier;

    const std::string copy_id = snap::new_record_id();
    // The WHERE clause names the source address as well as the id, so a row is copied only when it
    // belongs to the source record.
    auto copied = execute(connection_,
                          "INSERT INTO todo_local_images(id,todo_id,step_id,file_name,mime_type,byte_size,width,height,"
                          "data,created_at) SELECT ?1,?2,?3,file_name,mime_type,byte_size,width,height,data,created_at"
                          " FROM todo_local_images WHERE id=?4 AND todo_id=?5 AND step_id=?6",
                          {copy_id, target_.todo, target_.step, source_id, source_.todo, source_.step});
    if (!copied) return std::unexpected(std::move(copied.error()));
    if (*copied == 0) {
      // An image of another record is never handed to this one; a lost one is only skipped.
      auto elsewhere = query_text(connection_, "SELECT EXISTS(SELECT 1 FROM todo_local_images WHERE id=?1)", {source_id});
      if (!elsewhere) return std::unexpected(std::move(elsewhere.error()));
      if (*elsewhere && **elsewhere == "1") {
        return std::unexpected(StorageError::invalid_import(kRemarkImageRefusedText));
      }
      ++report_.missing_images;
      return copies_[source_id] = std::string();
    }
    // Lets a later save find this copy again through the lookup by source id and target above.
    auto recorded = execute(connection_, "INSERT INTO todo_local_image_copies VALUES(?1,?2,?3,?4)",
                            {source_id, target_.todo, target_.step, copy_id});
    if (!recorded) return std::unexpected(std::move(recorded.error()));
    return copies_[source_id] = copy_id;
  }

  Connection& connection_;
  RemarkAddress source_, target_;
  InheritanceReport& report_;
  // Source image id to copy id; an empty value marks a source image that no longer exists.
  std::unordered_map<std::string, std::string> copies_;
};

// The result points into the step's own extras and is valid only while they stay unchanged. A
// missing key and a value that is not text both give null.
const std::string* string_extra(const snap::TodoStep& step, const char* key) {
  const auto found = step.extras.find(key);
  return found != step.extras.end() && found->second.is_string() ? found->second.get_ptr<const std::string*>()
                                                                  : nullptr;
}

// The occurrence date a to-do is ordered by within its series.
std::string_view todo_date(const snap::TodoRecord& t) {
  if (t.repeat_occurrence_date) return *t.repeat_occurrence_date;
  // Cut to the date part, so "2024-05-01T09:30" compares equal to the occurrence date
  // "2024-05-01".
  if (t.due_date) return std::string_view(*t.due_date).substr(0, 10);
  // The empty text sorts before any date, so an undated to-do counts as the earliest of its
  // series.
  return {};
}

// The occurrence date takes precedence over the due date. As with to-dos, a step with neither
// gives the empty text and sorts first.
std::string_view step_date(const snap::TodoStep& step) {
  if (const auto* date = string_extra(step, "repeatOccurrenceDate")) return *date;
  if (step.due_date) return *step.due_date;
  return {};
}

// Runs both passes over one list of to-dos. Its containers hold views and pointers into that list,
// so the list must neither change nor move while this object lives.
class Inheritance {
 public:
  Inheritance(Connection& connection, const std::vector<snap::TodoRecord>& todos, InheritanceReport& report)
      : connection_(connection), todos_(todos), report_(report) {}

  // Only to-dos with a parent, or with steps that name one, have anything to do here; the index
  // of to-dos by id is built only when some to-do names a parent.
  StorageResult<void> parent_chains() {
    for (const auto& t : todos_) {
      if (t.repeat_parent_id) {
        if (by_id_.empty()) {
          // If an id occurs twice, the later to-do replaces the earlier one in the index.
          for (const auto& u : todos_) by_id_.insert_or_assign(std::string_view(u.id), &u);
        }
      } else if (!has_step_parent(t)) {
        continue;
      }
      if (auto done = inherit_parent_remarks(t); !done) return done;
    }
    return {};
  }

  // Needs two loops: the first finds the earliest to-do for each series, version and category, and
  // that one may stand behind its followers in the list, so copying can start only afterwards.
  StorageResult<void> content_versions() {
    using Key = std::tuple<std::string_view, std::string_view, std::string_view>;
    std::map<Key, const snap::TodoRecord*> earliest;
    for (const auto& t : todos_) {
      // Done and deleted to-dos are not filtered out here: they can be a source, although only
      // open ones receive a remark below.
      if (!t.repeat_series_id || !t.repeat_content_version) continue;
      auto [entry, added] = earliest.try_emplace(Key{*t.repeat_series_id, *t.repeat_content_version, t.category_id}, &t);
      // Strictly earlier, so a tie keeps the to-do that comes first in the list. Of the dates
      // 05-03, 05-01, 05-01 the second entry is the source.
      if (!added && todo_date(t) < todo_date(*entry->second)) entry->second = &t;
    }
    for (const auto& t : todos_) {
      if (!t.is_done && !t.deleted_at && t.repeat_series_id && t.repeat_content_version) {
        // The first loop entered this key under the same two conditions, so `at` finds it. The
        // source may be `t` itself, and then only the version is recorded.
        const auto* source = earliest.at(Key{*t.repeat_series_id, *t.repeat_content_version, t.category_id});
        if (auto done = follow_series(*source, t, *t.repeat_content_version); !done) return done;
      }
      // Outside the condition above: steps can have a series of their own in a to-do that has none
      // or is done.
      if (auto done = follow_step_series(t); !done) return done;
    }
    return {};
  }

 private:
  static bool has_step_parent(const snap::TodoRecord& t) {
    for (const auto& step : t.steps) {
      if (!step.extras.empty() && string_extra(step, "repeatParentId")) return true;
    }
    return false;
  }

  // The parent pass passes false for `overwrite`, so a record that already has a remark keeps it.
  StorageResult<void> copy(RemarkAddress source, RemarkAddress target) {
    return copy_remark_document(connection_, source, target, false, report_);
  }

  const snap::TodoRecord* parent_of(const snap::TodoRecord& t) const {
    if (!t.repeat_parent_id) return nullptr;
    const auto found = by_id_.find(*t.repeat_parent_id);
    // A parent in another category counts as no parent, which ends the chain there.
    if (found == by_id_.end() || found->second->category_id != t.category_id) return nullptr;
    return found->second;
  }

  // Remarks flow down a chain from its oldest member: the chain above the to-do is walked first
  // (iteratively, as a series can be thousands of occurrences long).
  StorageResult<void> inherit_parent_remarks(const snap::TodoRecord& t) {
    if (!handled_.insert(t.id).second) return {};
    std::vector<const snap::TodoRecord*> chain{&t};
    // Stops at a to-do already handled: either an earlier walk has settled it and everything above
    // it, or it is in this chain, which also ends a cycle such as A, B, A.
    for (const auto* parent = parent_of(t); parent && handled_.insert(parent->id).second; parent = parent_of(*parent)) {
      chain.push_back(parent);
    }
    // If C repeats B and B repeats A, the chain is C, B, A and is filled as A, B, C, so a remark
    // of A reaches C through B within one save.
    for (auto member = chain.rbegin(); member != chain.rend(); ++member) {
      if (auto done = fill_from_parent(**member); !done) return done;
    }
    return {};
  }

  // Takes remarks from the parent to-do first and from sibling steps second. As nothing is
  // overwritten, a step's remark from the previous occurrence wins over one from the step it
  // repeats.
  StorageResult<void> fill_from_parent(const snap::TodoRecord& t) {
    if (const auto* parent = parent_of(t)) {
      if (auto done = copy({parent->id, {}}, {t.id, {}}); !done) return done;
      for (std::size_t i = 0; i < t.steps.size() && i < parent->steps.size(); ++i) {
        // Steps are paired by position, but only while the id is the one that position gives: the
        // third step of to-do `abc` must be `abc:step:2`. A step with another id takes nothing
        // from the parent's step.
        if (t.steps[i].id != t.id + ":step:" + std::to_string(i)) continue;
        if (auto done = copy({parent->id, parent->steps[i].id}, {t.id, t.steps[i].id}); !done) return done;
      }
    }
    for (const auto& step : t.steps) {
      const auto* parent_step = string_extra(step, "repeatParentId");
      if (!parent_step) continue;
      for (const auto& other : t.steps) {
        if (other.id != *parent_step) continue;
        if (auto done = copy({t.id, other.id}, {t.id, step.id}); !done) return done;
        break;
      }
    }
    return {};
  }

  StorageResult<void> follow_series(const snap::TodoRecord& source, const snap::TodoRecord& t, std::string_view version) {
    // The to-do and each open step have version marks of their own, so one can be up to date while
    // another is still copied.
    if (auto done = set_remark_version(connection_, {source.id, {}}, {t.id, {}}, version, report_); !done) return done;
    for (std::size_t i = 0; i < t.steps.size(); ++i) {
      const auto& step = t.steps[i];
      if (step.is_done) continue;
      const snap::TodoStep* from = nullptr;
      if (const auto* wanted = string_extra(step, "repeatSourceStepId")) {
        for (const auto& candidate : source.steps) {
          const auto key = candidate.extras.find("repeatSourceStepId");
          // A candidate that carries the key must carry the same value; one without it is matched
          // by its own id. Wanted `s1` therefore finds a step whose source is `s1`, or a step `s1`
          // that has no source.
          const bool match = key != candidate.extras.end() ? (key->second.is_string() && key->second == *wanted)
                                                           : candidate.id == *wanted;
          if (match) {
            from = &candidate;
            break;
          }
        }
      } else if (i < source.steps.size()) {
        // With no original named, the position decides, and a step beyond the end of the source's
        // list gets nothing.
        from = &source.steps[i];
      }
      if (!from) continue;
      if (auto done = set_remark_version(connection_, {source.id, from->id}, {t.id, step.id}, version, report_); !done) {
        return done;
      }
    }
    return {};
  }

  // Steps repeated inside one to-do take the remark of the earliest step of their series and version.
  StorageResult<void> follow_step_series(const snap::TodoRecord& t) {
    for (const auto& step : t.steps) {
      if (step.is_done || step.extras.empty()) continue;
      const auto series = step.extras.find("repeatSeriesId");
      const auto* version = string_extra(step, "repeatContentVersion");
      if (series == step.extras.end() || !version) continue;
      const snap::TodoStep* first = nullptr;
      for (const auto& other : t.steps) {
        const auto other_series = other.extras.find("repeatSeriesId");
        const auto* other_version = string_extra(other, "repeatContentVersion");
        if (other_series == other.extras.end() || other_series->second != series->second || !other_version ||
            *other_version != *version) {
          continue;
        }
        // The step itself passes the test above, so `first` is set once the loop ends; it may be
        // the step itself. Equal dates keep the one listed first.
        if (!first || step_date(other) < step_date(*first)) first = &other;
      }
      if (auto done = set_remark_version(connection_, {t.id, first->id}, {t.id, step.id}, *version, report_); !done) {
        return done;
      }
    }
    return {};
  }

  Connection& connection_;
  const std::vector<snap::TodoRecord>& todos_;
  InheritanceReport& report_;
  std::unordered_map<std::string_view, const snap::TodoRecord*> by_id_;
  std::unordered_set<std::string_view> handled_;
};

}  // namespace

StorageResult<void> copy_remark_document(Connection& connection, RemarkAddress source, RemarkAddress target,
                                         bool overwrite, InheritanceReport& report) {
  // Tests for a stored row, not for its text, so a remark that is stored but empty also counts as
  // present.
  if (!overwrite) {
    auto exists = query_text(
        connection, "SELECT EXISTS(SELECT 1 FROM todo_local_remark_documents WHERE todo_id=?1 AND step_id=?2)",
        {target.todo, target.step});
    if (!exists) return std::unexpected(std::move(exists.error()));
    if (*exists && **exists == "1") return {};
  }
  auto content = query_text(connection, "SELECT content FROM todo_local_remark_documents WHERE todo_id=?1 AND step_id=?2",
                            {source.todo, source.step});
  if (!content) return std::unexpected(std::move(content.error()));
  // Even with `overwrite` set, the target keeps its remark when the source has none to give.
  if (!*content || !(*content)->starts_with(kRichNotePrefix)) return {};

  Document document;
  try {
    // The prefix array is 17 bytes long with its terminating zero, so 16 characters are cut off
    // and the JSON starts right behind the colon.
    document = Document::parse(std::string_view(**content).substr(sizeof kRichNotePrefix - 1));
  } catch (const Document::exception& error) {
    return std::unexpected(StorageError::json(error.what()));
  }
  // Images come before the text, because the text to be stored has to contain the ids of the
  // copies.
  ImageCopier copier(connection, source, target, report);
  if (auto done = copier.walk(document); !done) return done;

  // With `replace`, invalid UTF-8 becomes the replacement character; the default handler would
  // throw, and this line is outside the try block.
  const std::string text =
      kRichNotePrefix + document.dump(-1, ' ', false, Document::error_handler_t::replace);
  auto written = execute(connection,
                         "INSERT INTO todo_local_remark_documents(todo_id,step_id,content) VALUES(?1,?2,?3)"
                         " ON CONFLICT(todo_id,step_id) DO UPDATE SET content=excluded.content",
                         {target.todo, target.step, text});
  if (!written) return std::unexpected(std::move(written.error()));
  return {};
}

StorageResult<void> set_remark_version(Connection& connection, RemarkAddress source, RemarkAddress target,
                                       std::string_view version, InheritanceReport& report) {
  auto stored = query_text(connection, "SELECT version FROM todo_local_remark_versions WHERE todo_id=?1 AND step_id=?2",
                           {target.todo, target.step});
  if (!stored) return std::unexpected(std::move(stored.error()));
  // A target already marked with this version is left alone, so changes made to its remark since
  // then survive further saves. With mark `v1` and version `v2` the remark is copied and the mark
  // becomes `v2`.
  if (*stored && **stored == version) return {};
  // The source of a series is only marked. Should another to-do become the earliest later on, the
  // mark keeps this one's remark from being replaced under the same version.
  if (source != target) {
    if (auto done = copy_remark_document(connection, source, target, true, report); !done) return done;
  }
  // Recorded even when the source had no remark, so a remark it gains later does not reach this
  // target until the version changes.
  auto recorded = execute(connection,
                          "INSERT INTO todo_local_remark_versions VALUES(?1,?2,?3)"
                          " ON CONFLICT(todo_id,step_id) DO UPDATE SET version=excluded.version",
                          {target.todo, target.step, version});
  if (!recorded) return std::unexpected(std::move(recorded.error()));
  return {};
}

StorageResult<void> inherit_remarks(Connection& connection, const std::vector<snap::TodoRecord>& todos,
                                    InheritanceReport& report) {
  Inheritance inheritance(connection, todos, report);
  // Goes first so that the earliest to-do of a series already has what it inherits from its parent
  // when the second pass copies from it.
  if (auto done = inheritance.parent_chains(); !done) return done;
  return inheritance.content_versions();
}

}  // namespace velmora::storage::save
