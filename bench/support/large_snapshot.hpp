// The large account the snapshot and message benchmarks read and write: 10,000 to-dos with 5 steps
// each, 1,000 notes and 200 tags, with texts that need escaping in JSON.
#pragma once

#include <string>

#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::bench {

namespace snap = storage::snapshot;

// Builds the same content on each call, so byte counts and timings from separate runs compare.
inline snap::AppSnapshot large_snapshot() {
  snap::AppSnapshot s;
  s.schema_version = 10;
  for (int i = 0; i < 200; ++i) {
    s.tags.push_back(snap::TagRecord{"tag-" + std::to_string(i), "标签" + std::to_string(i), "#E8734A", i});
  }
  for (int i = 0; i < 1000; ++i) {
    snap::CategoryRecord c;
    c.id = "note-" + std::to_string(i);
    c.title = "便签 " + std::to_string(i);
    c.kind = 0;
    c.sort_order = i;
    // The quotes need a backslash in JSON and the Chinese text takes several bytes per character,
    // so the writer and parser meet more than plain ASCII.
    c.content = "<p>" + std::string(400, 'x') + "，这是一段便签正文。\"引用\"</p>";
    c.created_at = "2025-01-02T03:04:05.123+00:00";
    c.updated_at = c.created_at;
    c.float_left = 120.5;
    c.float_top = 80;
    c.tag_ids = {"tag-1", "tag-2"};
    s.categories.push_back(std::move(c));
  }
  for (int i = 0; i < 10000; ++i) {
    snap::TodoRecord t;
    // Adding 10000 keeps the number at five digits, from 10000 to 19999, so every id is 33
    // characters long and unique.
    t.id = "0123456789abcdef0123456789ab" + std::to_string(10000 + i);
    t.title = "完成第 " + std::to_string(i) + " 项工作并提交报告";
    t.created_at = "2025-01-02 09:00";
    t.updated_at = "2025-01-03 10:00";
    t.due_date = "2025-01-05 09:00";
    t.remind_at = "2025-01-05 08:45";
    t.notes = "备注：" + std::string(80, 'n') + "\n第二行";
    t.sort_order = i;
    // Priorities cycle through 0 to 3; to-do 6 gets 2.
    t.priority = i % 4;
    t.category_id = "cat-todo";
    t.tag_ids = {"tag-" + std::to_string(i % 200)};
    t.repeat_rule = "daily";
    for (int k = 0; k < 5; ++k) {
      snap::TodoStep step;
      // Must run before t is moved into the list below, since the step's id is built from t.id.
      step.id = t.id + "-s" + std::to_string(k);
      step.title = "子任务 " + std::to_string(k);
      step.priority = k % 4;
      step.extras["createdAt"] = "2025-01-02 09:00";
      // Stores the key with a JSON null, which is not the same as leaving the key out.
      step.extras["parentStepId"] = nullptr;
      t.steps.push_back(std::move(step));
    }
    s.todos.push_back(std::move(t));
  }
  s.settings = snap::Json{{"activeCategoryId", "cat-todo"}, {"themeId", "warm-order"}, {"uiScalePercent", 100}};
  return s;
}

}  // namespace velmora::bench
