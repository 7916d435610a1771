/*
 * Builds snapshots whose content follows from a number alone and reduces a snapshot to a text for
 * comparison. As the same number gives the same records, a test can read the number back from a
 * loaded snapshot, build that generation again and compare fingerprints, with no reference copy
 * kept.
 */
#include "tests/unit/save/crash_generation.hpp"

#include <algorithm>
#include <vector>

namespace velmora::storage::save::testing {

namespace snap = snapshot;

snap::AppSnapshot generation_snapshot(std::int64_t g) {
  const std::string mark = "@" + std::to_string(g);
  snap::AppSnapshot s;
  snap::CategoryRecord list;
  list.id = "l1";
  list.title = "列表" + mark;
  list.created_at = list.updated_at = "2026-01-01T00:00:00Z";
  snap::CategoryRecord note = list;
  note.id = "n1";
  note.kind = 0;
  note.title = "便签" + mark;
  note.content = std::string(3000, 'c') + mark;
  s.categories = {list, note};
  for (int k = 0; k < 8; ++k) s.tags.push_back({"g" + std::to_string(k), "tag" + std::to_string(k) + mark, "#E8734A", k});
  // Runs from 40 to 160 in steps of 10 and then starts over: g = 12 gives 160 and g = 13 gives 40,
  // so that save also has to remove 120 to-dos.
  const int count = 40 + static_cast<int>(g % 13) * 10;
  for (int i = 0; i < count; ++i) {
    snap::TodoRecord t;
    t.id = "t" + std::to_string(i);
    t.title = t.id + mark;
    t.created_at = "2026-01-01T00:00:00Z";
    t.category_id = "l1";
    t.notes = std::string(200, 'x') + mark;
    t.sort_order = i;
    // The link moves on by one tag per generation: t3 has g3 in generation 0 and g4 in generation
    // 1. g must not be negative, or the index could be.
    t.tag_ids = {"g" + std::to_string((i + g) % 8)};
    for (int k = 0; k < 3; ++k) {
      snap::TodoStep step;
      step.id = t.id + ":step:" + std::to_string(k);
      step.title = "s" + std::to_string(k) + mark;
      t.steps.push_back(step);
    }
    s.todos.push_back(std::move(t));
  }
  s.settings = {{"activeCategoryId", "l1"}, {"generation", g}};
  return s;
}

std::optional<std::int64_t> generation_of(const snap::AppSnapshot& s) {
  if (!s.settings.is_object()) return std::nullopt;
  const auto found = s.settings.find("generation");
  // A missing or non-integer value gives nullopt, where get could throw or convert.
  if (found == s.settings.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<std::int64_t>();
}

// Sorting whole lines makes the order of records irrelevant, but the order of tags and steps
// within a to-do still counts. Settings are not included.
std::string fingerprint(const snap::AppSnapshot& s) {
  std::vector<std::string> lines;
  for (const auto& c : s.categories) lines.push_back("c " + c.id + " " + c.title + " " + c.content);
  for (const auto& t : s.tags) lines.push_back("g " + t.id + " " + t.name);
  for (const auto& t : s.todos) {
    std::string line = "t " + t.id + " " + t.title + " " + t.notes + " " + std::to_string(t.sort_order);
    for (const auto& tag : t.tag_ids) line += " #" + tag;
    for (const auto& step : t.steps) line += " [" + step.id + " " + step.title + "]";
    lines.push_back(std::move(line));
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

}  // namespace velmora::storage::save::testing
