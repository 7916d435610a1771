/*
 * Checks reading the log back, from splitting text into lines, through parsing one line, to
 * collecting the newest records of a data home. collect_recent_logs applies its limit to lines
 * before it discards those that do not parse, so it can return fewer records than asked for. The
 * fixture tests write with write_log_line, plant raw text for damaged input, and finally read
 * while another thread is writing.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/log.hpp"
#include "diagnostics/log_reader.hpp"
#include "log_fixture.hpp"

namespace velmora::diagnostics::testing {
namespace {

struct LinesCase {
  const char* text;
  std::size_t limit;
  std::vector<std::string> want;
};

TEST(LastLogLines, TakesTheNewestLinesOldestFirstWithoutLineEnds) {
  // A line end closes a line and does not open another: "a\n" is one line and "\n" is one empty
  // line. Blank lines in the middle count towards the limit, and a limit of 0 gives nothing.
  const std::vector<LinesCase> cases{
      {"", 5, {}},
      {"a\n", 5, {"a"}},
      {"a\nb", 5, {"a", "b"}},
      {"a\r\nb\r\n", 5, {"a", "b"}},
      {"a\nb\nc\nd\n", 2, {"c", "d"}},
      {"\n", 5, {""}},
      {"a\n\nb\n", 5, {"a", "", "b"}},
      {"a\nb\n", 0, {}},
  };
  for (const auto& c : cases) {
    const auto got = last_log_lines(c.text, c.limit);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.want) << '"' << c.text << "\" limit " << c.limit;
  }
}

TEST(ParseLogEntry, KeepsOnlyWholeRecords) {
  // An unknown key such as "extra" is ignored and does not spoil the record.
  EXPECT_EQ(parse_log_entry(R"({"at":"T","context":{"a":1},"event":"auth.x","extra":2})"),
            (LogEntry{"T", "auth.x", Json{{"a", 1}}}));
  // The rejected lines cover empty text, text that is not JSON, a non-object, a missing context, a
  // wrong type for each of the three fields, and a record cut off before its closing brace.
  for (const char* line : {"", "not json", "[]", R"({"at":"T","event":"e"})", R"({"at":1,"context":{},"event":"e"})",
                           R"({"at":"T","context":[],"event":"e"})", R"({"at":"T","context":{},"event":null})",
                           R"({"at":"T","context":{},"event":"e")"}) {
    EXPECT_FALSE(parse_log_entry(line)) << line;
  }
}

TEST_F(LogFolder, RecentRecordsSkipDamagedLinesAndIgnoreRotatedFiles) {
  plant(file("velmora.log.1"), R"({"at":"old","context":{},"event":"rotated"})" "\n");
  write_log_line(home_, "first", Json::object());
  write_log_line(home_, "second", Json{{"n", 2}});
  // Raw text is appended to the same file, giving five lines: first, second, the torn one, crlf
  // and last. The limit of 4 leaves out "first", and the torn line then fails to parse, so three
  // events remain.
  std::ofstream(file("velmora.log"), std::ios::app) << "{\"torn\n" << R"({"at":"T","context":{},"event":"crlf"})" "\r\n";
  write_log_line(home_, "last", Json::object());

  std::vector<std::string> events;
  for (const auto& entry : collect_recent_logs(home_, 4)) events.push_back(entry.event);
  // The damaged line takes one of the four places; the rotated file is never read.
  EXPECT_EQ(events, (std::vector<std::string>{"second", "crlf", "last"}));
}

TEST_F(LogFolder, MissingLogGivesNoRecords) {
  EXPECT_TRUE(collect_recent_logs(home_, 100).empty());
  fs::create_directories(logs());
  // A symbolic link in the log's place gives an empty result, just like a missing file.
  fs::create_symlink("/etc/hostname", file("velmora.log"));
  EXPECT_TRUE(collect_recent_logs(home_, 100).empty());
}

// Writers on other threads never show the reader half a line: the newest `limit` lines always
// parse, and their numbers follow each other.
TEST_F(LogFolder, ReadsNeverSeeATornLine) {
  constexpr int kLines = 1500;
  constexpr std::size_t kLimit = 40;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < kLines; ++i) write_log_line(home_, "auth.request_started", Json{{"n", i}, {"pad", std::string(200, 'x')}});
    // Set only after the last write, so the loop below keeps reading for as long as lines are
    // being added.
    done = true;
  });
  int reads = 0;
  // The second condition guarantees one read even if the writer finishes before this thread gets
  // going.
  while (!done || reads == 0) {
    const auto entries = collect_recent_logs(home_, kLimit);
    ++reads;
    // The writer may not have written its first line yet.
    if (entries.empty()) continue;
    const int newest = entries.back().context["n"].get<int>();
    // Numbers start at 0, so a newest number of 9 means 10 lines exist and all are returned, while
    // 99 means 100 exist and the limit gives 40.
    ASSERT_EQ(entries.size(), std::min<std::size_t>(kLimit, static_cast<std::size_t>(newest) + 1));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // With 40 entries and a newest number of 99, entry 0 must be 60 and entry 39 must be 99. A
      // gap, a repeat or a skipped line breaks the sequence.
      ASSERT_EQ(entries[i].context["n"].get<int>(), newest - static_cast<int>(entries.size() - 1 - i));
    }
  }
  writer.join();
}

}  // namespace
}  // namespace velmora::diagnostics::testing
