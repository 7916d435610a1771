/*
 * Runs the diagnostics commands on a temporary folder and checks what they leave on disk: log
 * entries, exported reports, bundles and permission bits. Events go into the log under root_, and
 * the reports and exports read them back from there. Exporting a bundle also needs an open account
 * database in slot_, which ExportDiagnostics sets up before each of its tests and closes
 * afterwards. The last test needs neither and hands diagnostics_bundle a snapshot built by hand.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "backup/pending_restore.hpp"
#include "diagnostics/log.hpp"
#include "diagnostics/log_reader.hpp"
#include "request_diagnostics/diagnostics_bundle.hpp"
#include "request_diagnostics/diagnostics_commands.hpp"
#include "storage/database/open_database.hpp"
#include "storage/database/store_access.hpp"
#include "tests/support/assert_ok.hpp"
#include "tests/unit/database/database_fixture.hpp"

namespace velmora::request_diagnostics {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The mask removes the file type from st_mode and keeps the permission, set-id and sticky bits, so
// the result compares directly with values such as 0600.
mode_t mode_of(const fs::path& path) {
  struct stat st{};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

class DiagnosticsCommands : public storage::testing::TempFolderTest {
 protected:
  // Reads the log back from disk on each call. The limit of 1000 is far above what these tests
  // write, so nothing is cut off.
  std::vector<diagnostics::LogEntry> log() const { return diagnostics::collect_recent_logs(root_, 1000); }
};

TEST_F(DiagnosticsCommands, RecordAuthResultLogsOnlyForA32DigitTraceId) {
  const std::string lower(32, 'a'), upper = "0123456789ABCDEF0123456789ABCDEF";
  record_auth_result(root_, lower, AuthOutcome::HttpError, 401);
  record_auth_result(root_, upper, AuthOutcome::WebviewSuccess, std::nullopt);
  // The third id has the right length of 32 and fails only on its dash; the fourth has 16 + 1 + 16
  // = 33 characters.
  for (const std::string& bad : {std::string(31, 'a'), std::string(33, 'a'), std::string(31, 'a') + "-",
                                 std::string("0123456789abcdef-0123456789abcdef")}) {
    record_auth_result(root_, bad, AuthOutcome::Success, 200);
  }
  const auto entries = log();
  // Refusals show only in this count: six calls, two entries.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].event, "auth.response_processed");
  EXPECT_EQ(entries[0].context, (Json{{"traceId", lower}, {"outcome", "http_error"}, {"status", 401}}));
  // A missing status is logged as null, not left out, and the id keeps the case it was given in.
  EXPECT_EQ(entries[1].context, (Json{{"traceId", upper}, {"outcome", "webview_success"}, {"status", nullptr}}));
}

TEST_F(DiagnosticsCommands, VerificationReportChecksWindowFirstThenPrefix) {
  EXPECT_EQ(get_account_verification_diagnostics(root_, "note-1", std::string("abcdef12")).error(), kVerificationWindowText);
  // Window and prefix are both wrong here; getting the window text shows which check comes first.
  EXPECT_EQ(get_account_verification_diagnostics(root_, "note-1", std::string("xyz")).error(), kVerificationWindowText);
  EXPECT_EQ(get_account_verification_diagnostics(root_, "main", std::string("abcdef123")).error(), kInvalidTracePrefixText);

  // An empty (absent) log is no failure.
  auto report = get_account_verification_diagnostics(root_, "main", std::nullopt);
  ASSERT_OK(report);
  EXPECT_EQ((*report)["events"], Json::array());

  record_auth_result(root_, std::string(32, 'b'), AuthOutcome::Success, 200);
  report = get_account_verification_diagnostics(root_, "main", std::string("BBBBBBBB"));
  ASSERT_OK(report);
  EXPECT_TRUE((*report)["events"].empty()) << "a prefix is compared as written";
  report = get_account_verification_diagnostics(root_, "main", std::string("bbbbbbbb"));
  ASSERT_OK(report);
  EXPECT_EQ((*report)["events"].size(), 1u);
}

TEST_F(DiagnosticsCommands, ExportAuthDiagnosticsPathRules) {
  // A folder whose name has the accepted ending, so the path has to be refused for what it is and
  // not for its name.
  fs::create_directories(root_ / "folder.txt");
  struct Case {
    std::string path;
    bool accepted;
  };
  // The ending is matched without regard to case, the path must be absolute, and a name that
  // consists of the ending alone does not count.
  const std::vector<Case> cases{
      {(root_ / "report.TXT").string(), true},
      {(root_ / "report.txt").string(), true},
      {(root_ / "report.json").string(), false},
      {"report.txt", false},
      {"", false},
      {(root_ / "folder.txt").string(), false},
      {(root_ / ".txt").string(), false},
  };
  for (const auto& c : cases) {
    auto exported = export_auth_diagnostics(root_, "main", c.path);
    if (c.accepted) {
      ASSERT_OK(exported) << c.path;
      EXPECT_EQ(mode_of(c.path), 0600u) << c.path;
    } else {
      ASSERT_FALSE(exported) << c.path;
      EXPECT_EQ(exported.error(), kExportPathText) << c.path;
    }
  }
  // The path itself would be accepted, so the window is the only reason to refuse. The absent file
  // shows that the check comes before any writing.
  EXPECT_EQ(export_auth_diagnostics(root_, "settings", (root_ / "x.txt").string()).error(), kExportWindowText);
  EXPECT_FALSE(fs::exists(root_ / "x.txt"));
}

TEST_F(DiagnosticsCommands, ExportAuthDiagnosticsWritesTheIndentedReportOverAnyFile) {
  record_auth_result(root_, std::string(32, 'c'), AuthOutcome::Aborted, std::nullopt);
  const fs::path target = root_ / "diag.txt";
  // The temporary stream closes at the end of this statement, so the old content is on disk before
  // the export runs.
  std::ofstream(target) << "old content that is longer than nothing";
  ASSERT_OK(export_auth_diagnostics(root_, "main", target.string()));
  const std::string text = read_file(target);
  // Searching backwards from position 0 only tests the start of the text, which is needed because
  // the export time varies. Indentation and key order are checked here since parsing would lose
  // both.
  EXPECT_EQ(text.rfind("{\n  \"appVersion\": \"1.0.33\",\n  \"os\": \"macos\",\n  \"arch\": \"x86_64\",\n  \"exportedAt\": ", 0), 0u)
      << text;
  const Json report = Json::parse(text);
  ASSERT_EQ(report["events"].size(), 1u);
  EXPECT_EQ(report["events"][0]["context"]["outcome"], "aborted");

  // The path meets the rules but its parent folder does not exist, so the failure comes from the
  // write. The error must begin with the fixed text and carry some detail after it.
  const auto failed = export_auth_diagnostics(root_, "main", (root_ / "missing" / "d.txt").string());
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with(kExportWriteFailedText)) << failed.error();
  EXPECT_GT(failed.error().size(), std::string_view(kExportWriteFailedText).size());
}

class ExportDiagnostics : public DiagnosticsCommands {
 protected:
  // The base runs first because space_ lies under its root_. The export needs the store, folder
  // and scope filled in; the lock on the slot ends with this function, before the test body uses
  // it.
  void SetUp() override {
    DiagnosticsCommands::SetUp();
    space_ = root_ / "space";
    auto opened = storage::open_database(space_, backup::restore_rollback(keychain_));
    ASSERT_OK(opened);
    auto slot = storage::lock_store(slot_);
    ASSERT_OK(slot);
    (*slot)->store.emplace(std::move(*opened));
    (*slot)->folder = space_;
    (*slot)->scope = "profile-1";
  }
  // Undoes SetUp in reverse: the database is closed before the base class has its turn with the
  // folder that holds it.
  void TearDown() override {
    if (auto slot = storage::lock_store(slot_)) (*slot)->store.reset();
    DiagnosticsCommands::TearDown();
  }

  fs::path space_;
  storage::GuardedAccountSlot slot_;
};

TEST_F(ExportDiagnostics, WritesAPrivateBundleIntoTheSpacesExports) {
  diagnostics::write_log_line(root_, "app.session_started", Json{{"version", "1.0.33"}});
  auto written = export_diagnostics(slot_, root_);
  ASSERT_OK(written);
  const fs::path file(*written);
  EXPECT_EQ(file.parent_path(), space_ / "exports");
  // The digits differ from run to run, so only their grouping is checked: 8, 6 and 3.
  EXPECT_TRUE(std::regex_match(file.filename().string(),
                               std::regex(R"(velmora-diagnostics-\d{8}-\d{6}-\d{3}\.json)")))
      << file;
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_EQ(mode_of(space_ / "exports"), 0700u);

  const Json bundle = Json::parse(read_file(file));
  EXPECT_EQ(bundle["appVersion"], "1.0.33");
  EXPECT_EQ(bundle["counts"]["todos"], 0);
  EXPECT_EQ(bundle["backups"], 0);
  // The exact size depends on the database file, so the check only asks that it was measured at
  // all.
  EXPECT_GT(bundle["databaseBytes"].get<std::uint64_t>(), 0u);
  ASSERT_EQ(bundle["recentEvents"].size(), 1u);
  EXPECT_EQ(bundle["recentEvents"][0]["event"], "app.session_started");
  EXPECT_EQ(bundle["privacy"], "此报告不包含待办标题、详情、步骤、标签名称或便签正文");
}

TEST_F(ExportDiagnostics, EmptyLogStillExportsAndARefusalWritesNothing) {
  auto written = export_diagnostics(slot_, root_);
  ASSERT_OK(written);
  EXPECT_EQ(Json::parse(read_file(*written))["recentEvents"], Json::array());

  (*storage::lock_store(slot_))->scope.reset();
  // The store is still open and only the scope is gone, which is enough for a refusal. The lock
  // that cleared it was a temporary and is already released.
  EXPECT_EQ(export_diagnostics(slot_, root_).error(), storage::kAccountDataLockedText);
  // The one entry is the bundle from the first export.
  EXPECT_EQ(std::distance(fs::directory_iterator(space_ / "exports"), fs::directory_iterator()), 1);
}

TEST(DiagnosticsBundle, CountsRecordsAndCopiesThreeSettings) {
  storage::snapshot::AppSnapshot s;
  s.schema_version = 17;
  auto todo = [](bool done, bool deleted) {
    storage::snapshot::TodoRecord t;
    t.is_done = done;
    if (deleted) t.deleted_at = "2026-01-01T00:00:00Z";
    return t;
  };
  // Two open, one completed, two trashed. The fourth is both done and deleted and counts only as
  // trashed, so the three counts add up to 5.
  s.todos = {todo(false, false), todo(false, false), todo(true, false), todo(true, true), todo(false, true)};
  auto category = [](std::int64_t kind, bool archived) {
    storage::snapshot::CategoryRecord c;
    c.kind = kind;
    c.is_archived = archived;
    return c;
  };
  // Kind 0 is counted as a note. An archived note stays in the total, giving 2 notes with 1
  // archived, and the archived category of kind 1 adds to neither.
  s.categories = {category(0, false), category(0, true), category(1, true)};
  s.tags.resize(2);
  s.templates.resize(1);
  // The backup schedule is left out on purpose of the settings here: it must appear in the bundle
  // as null. The collapse setting comes out under the shorter key autoCollapse.
  s.settings = Json{{"themeId", "mist"}, {"isAutoSideCollapseEnabled", false}};

  const auto bundle = diagnostics_bundle(s, BundleFacts{"T", 3, 4096, {}});
  // The dumped text fixes the order of the counters too, and shows that lists left empty are
  // reported as 0.
  EXPECT_EQ(bundle["counts"].dump(),
            R"({"todos":5,"openTodos":2,"completedTodos":1,"trashedTodos":2,"notes":2,"archivedNotes":1,"tags":2,)"
            R"("templates":1,"quickAddPresets":0,"savedFilters":0,"advancedReminders":0})");
  EXPECT_EQ(bundle["settings"].dump(), R"({"themeId":"mist","backupSchedule":null,"autoCollapse":false})");
  EXPECT_EQ(bundle["schemaVersion"], 17);
  EXPECT_EQ(bundle["backups"], 3);
  EXPECT_EQ(bundle["databaseBytes"], 4096);
}

}  // namespace
}  // namespace velmora::request_diagnostics
