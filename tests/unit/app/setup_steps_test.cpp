// Setup's display observer and its one-time import of the older JSON data, through the seams of
// SetupServices.
#include <unistd.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "app/older_json_data.hpp"
#include "setup_fixture.hpp"
#include "storage/database/schema.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::app::testing {
namespace {

using nlohmann::json;

// The second candidate replaces the program folder's last part: /usr/bin gives /usr, then
// /usr/share/velmora/data. The paths are only computed; none of them has to exist.
TEST(OlderJsonCandidates, BesideTheProgramThenItsResourceFolder) {
  EXPECT_EQ(older_json_candidates(fs::path("/opt/velmora/bin")),
            (std::vector<fs::path>{"/opt/velmora/bin/data", "/opt/velmora/share/velmora/data"}));
  EXPECT_EQ(older_json_candidates(fs::path("/usr/bin")),
            (std::vector<fs::path>{"/usr/bin/data", "/usr/share/velmora/data"}));
  // Without a program folder there is nothing to search. An empty path must not be joined with
  // "data" either: the result would be relative and point into the working directory.
  EXPECT_EQ(older_json_candidates(std::nullopt), std::vector<fs::path>{});
  EXPECT_EQ(older_json_candidates(fs::path()), std::vector<fs::path>{});
  const auto program = running_program_folder();
  ASSERT_TRUE(program);
  // The test binary is called app_test, so finding it there proves the folder is the real one.
  // Renaming the test target breaks this check.
  EXPECT_TRUE(fs::exists(*program / "app_test"));
}

// What each candidate folder answers when imported: a result by folder name, false for others.
struct ScriptedImporter {
  // The key is the full path, so it must be spelled just as setup builds the candidate.
  std::map<fs::path, storage::StorageResult<bool>> answers;
  // Each folder asked for, in order, with or without a scripted answer.
  std::vector<fs::path> calls;

  // The function keeps a pointer to this object, so the importer must outlive the setup that uses
  // it. It never touches the store: even a true answer leaves the database without imported rows.
  LegacyJsonImport seam() {
    return [this](storage::AccountStore&, const fs::path& folder) -> storage::StorageResult<bool> {
      calls.push_back(folder);
      auto it = answers.find(folder);
      return it == answers.end() ? storage::StorageResult<bool>(false) : it->second;
    };
  }
};

// Lays out an install tree inside the test's own root, where each candidate folder can be created
// or left out.
class OlderJsonDataTest : public SetupTest {
 public:
  // From install/bin the search derives install/bin/data and install/share/velmora/data, which are
  // beside() and resources().
  fs::path program() const { return root_ / "install" / "bin"; }
  fs::path beside() const { return program() / "data"; }
  fs::path resources() const { return root_ / "install" / "share" / "velmora" / "data"; }

  // Passes program() instead of the test binary's real folder, so the search stays inside root_.
  std::expected<void, std::string> setup_with(ScriptedImporter& importer) {
    return setup_app(handle(), launch::LaunchFlags{}, SetupServices{keychain_, importer.seam(), program()});
  }
};

TEST_F(OlderJsonDataTest, CandidatesAreTriedInOrderUntilOneImports) {
  // The Chinese word in the error text is what the log is searched for at the end of each row.
  const auto failed = storage::StorageResult<bool>(std::unexpected(storage::StorageError::json("bad \"todo\" 秘密")));
  using T = OlderJsonDataTest;
  const auto both = [](const T* t) { return std::vector<fs::path>{t->beside(), t->resources()}; };
  const auto first = [](const T* t) { return std::vector<fs::path>{t->beside()}; };
  const auto second = [](const T* t) { return std::vector<fs::path>{t->resources()}; };
  const auto none = [](const T*) { return std::vector<fs::path>{}; };
  struct Row {
    const char* name;
    bool beside_exists, resources_exist;
    // No value means no scripted answer: the importer then says false, nothing imported, and the
    // search goes on.
    std::optional<storage::StorageResult<bool>> beside_answer, resources_answer;
    std::function<std::vector<fs::path>(const T*)> expected_calls;
    // Positions in the candidate list: 0 is the folder beside the program, 1 the resource folder.
    std::vector<int> logged_failures;
  };
  // In the third row the first folder fails, so candidate 0 is logged, and the second is still
  // asked and imports. In the fifth row the missing first folder is not even handed to the
  // importer.
  const Row rows[] = {
      {"the first import ends the search", true, true, true, true, first, {}},
      {"nothing found beside the program", true, true, std::nullopt, true, both, {}},
      {"a failing candidate is skipped", true, true, failed, true, both, {0}},
      {"every candidate fails", true, true, failed, failed, both, {0, 1}},
      {"only the resource folder exists", false, true, std::nullopt, true, second, {}},
      {"no candidate folder", false, false, std::nullopt, std::nullopt, none, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts without a database, because data or an import mark from the row before would
    // stop the search.
    fs::remove_all(root_ / "data");
    fs::remove_all(root_ / "install");
    fresh_process();
    if (row.beside_exists) fs::create_directories(beside());
    if (row.resources_exist) fs::create_directories(resources());
    ScriptedImporter importer;
    if (row.beside_answer) importer.answers.emplace(beside(), *row.beside_answer);
    if (row.resources_answer) importer.answers.emplace(resources(), *row.resources_answer);

    ASSERT_OK(setup_with(importer));

    EXPECT_EQ(importer.calls, row.expected_calls(this));
    std::vector<json> expected_lines;
    // The whole context is compared, so an added field such as a path would fail the test.
    for (int candidate : row.logged_failures) expected_lines.push_back(json{{"candidate", candidate}, {"kind", "json"}});
    std::vector<json> logged;
    for (const auto& line : log_lines("storage.legacy_import_failed")) logged.push_back(line["context"]);
    EXPECT_EQ(logged, expected_lines);
    // The failure's detail (which may quote the older files) never reaches the log.
    EXPECT_EQ(read(data_home() / "logs" / "velmora.log").find("秘密"), std::string::npos);
  }
}

TEST_F(OlderJsonDataTest, NothingIsImportedIntoADatabaseWithDataOrAfterAnImport) {
  fs::create_directories(beside());
  fs::create_directories(resources());
  ScriptedImporter importer;
  importer.answers.emplace(beside(), true);

  ASSERT_OK(setup_with(importer));  // creates the data home's database
  ASSERT_EQ(importer.calls.size(), 1u);

  struct Case {
    const char* name;
    std::string sql;
  } cases[] = {
      {"a to-do", "INSERT INTO todos(id, title, is_done, created_at, reminder_fired, notes, sort_order, priority, "
                  "category_id) VALUES('t1', 'milk', 0, '2026-01-01T00:00:00+00:00', 0, '', 0, 0, 'c1')"},
      {"a category", "INSERT INTO categories(id, title, kind, sort_order, content, created_at, updated_at, "
                     "is_floating, float_width, float_height, is_float_pinned, is_archived) VALUES('c1', '工作', 1, 0, "
                     "'', '2026-01-01T00:00:00+00:00', '2026-01-01T00:00:00+00:00', 0, 300, 300, 0, 0)"},
      {"an earlier import", "INSERT INTO app_meta(key, value) VALUES('legacy_imported', '1')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends the earlier run before its database is changed through a connection of its own.
    states_.reset();
    // Clears all three obstacles so that each row tests one: the first row's to-do would otherwise
    // also block the import in the second.
    run_sql("DELETE FROM todos; DELETE FROM categories; DELETE FROM app_meta WHERE key = 'legacy_imported';");
    run_sql(c.sql);
    fresh_process();
    importer.calls.clear();
    ASSERT_OK(setup_with(importer));
    // Both folders exist and the first would answer true, so only the database's content can have
    // kept the importer from being called.
    EXPECT_EQ(importer.calls, std::vector<fs::path>{});
  }
}

TEST_F(OlderJsonDataTest, TheWorkingDirectoryIsNeverSearched) {
  const fs::path cwd = root_ / "cwd";
  fs::create_directories(cwd / "data");
  fs::create_directories(cwd / "publish" / "data");
  const fs::path previous = fs::current_path();
  // The working directory belongs to the whole process, so it is put back before the ASSERT, which
  // leaves the test at once on failure.
  fs::current_path(cwd);
  ScriptedImporter importer;
  const auto ready = setup_with(importer);
  fs::current_path(previous);
  ASSERT_OK(ready);
  EXPECT_EQ(importer.calls, std::vector<fs::path>{});
}

TEST_F(SetupTest, DisplayChangesReachTheCalendarWindowOnly) {
  ASSERT_OK(setup());
  // Counts from the shell's creation on, so the totals below run 0, 2 and still 2.
  const auto screen_events = [this] {
    std::vector<platform::fake::EmittedEvent> found;
    for (auto& e : shell_->events()) {
      if (e.event == "calendar-screen-changed") found.push_back(std::move(e));
    }
    return found;
  };

  shell_->simulate_display_change();  // no calendar window yet
  EXPECT_TRUE(screen_events().empty());

  platform::WindowOptions calendar;
  // The label is all that marks this window as the calendar; the other options keep their
  // defaults.
  calendar.label = "calendar";
  ASSERT_OK(shell_->create_window(calendar));
  shell_->simulate_display_change();
  shell_->simulate_display_change();
  const auto events = screen_events();
  ASSERT_EQ(events.size(), 2u);
  for (const auto& e : events) {
    EXPECT_EQ(e.target, std::optional<std::string>("calendar"));
    EXPECT_EQ(e.payload, nullptr);
  }

  // The observer outlives the window, so it has to look for an open calendar at each change.
  ASSERT_OK(shell_->close_window("calendar"));
  shell_->simulate_display_change();
  EXPECT_EQ(screen_events().size(), 2u);
}

}  // namespace
}  // namespace velmora::app::testing
