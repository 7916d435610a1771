/*
 * Checks the text of a log line on its own, then writes through write_log_line into the fixture's
 * temporary data home and reads back what is on disk. The tests get no result from write_log_line,
 * so a refused or lost line shows only in the files. A current file that has reached 524288 bytes
 * is moved to .1 before the new line is written, .1 goes to .2, .2 to .3, and the old .3 is
 * dropped. The rest covers blocked paths, permissions, links and threads racing through such a
 * move.
 */
#include <sys/stat.h>

#include <regex>
#include <thread>

#include "diagnostics/log.hpp"
#include "log_fixture.hpp"

namespace velmora::diagnostics::testing {
namespace {

using ::velmora::diagnostics::Json;

// Keys are ordered by byte value, so capitals come first: "Alpha" before "alpha" and "B" before
// "a". This holds for objects inside arrays too, and the line's own keys follow it: at, context,
// event.
TEST(LogLine, KeysAreSortedEverywhereAndTextStaysUtf8) {
  Json context = Json::object();
  context["zeta"] = 1;
  context["Alpha"] = "大写";
  context["alpha"] = Json{{"b", true}, {"a", nullptr}, {"B", Json::array({Json{{"y", 1}, {"x", 2}}})}};
  EXPECT_EQ(format_log_line("2024-03-05T12:06:07+08:00", "app.session_started", context),
            R"({"at":"2024-03-05T12:06:07+08:00","context":{"Alpha":"大写","alpha":{"B":[{"x":2,"y":1}],"a":null,"b":true},"zeta":1},"event":"app.session_started"})");
}

// Null, a list and plain text are all replaced by {}, so a reader can count on context being an
// object.
TEST(LogLine, EmptyOrNonObjectContextIsWrittenAsEmptyObject) {
  for (const Json& context : {Json::object(), Json(), Json::array({1}), Json("text")}) {
    EXPECT_EQ(format_log_line("T", "app.clean_shutdown", context), R"({"at":"T","context":{},"event":"app.clean_shutdown"})");
  }
}

TEST(LogLine, InvalidUtf8IsReplacedRatherThanThrown) {
  // The byte FF never occurs in UTF-8, and the JSON library throws on such text by default. Here
  // it becomes the replacement character, EF BF BD, and the rest of the text is kept.
  Json context{{"error", std::string("bad \xff byte")}};
  EXPECT_EQ(format_log_line("T", "e", context), "{\"at\":\"T\",\"context\":{\"error\":\"bad \xEF\xBF\xBD byte\"},\"event\":\"e\"}");
}

TEST_F(LogFolder, WritesOneTimestampedLinePerCallInOrder) {
  write_log_line(home_, "app.session_started", Json{{"version", "1.0.33"}});
  write_log_line(home_, "app.clean_shutdown", Json::object());
  const auto written = lines(file("velmora.log"));
  ASSERT_EQ(written.size(), 2u);
  // The time carries a numeric offset and either no fraction or one of 3, 6 or 9 digits.
  const std::regex shape(
      R"(\{"at":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.(\d{3}|\d{6}|\d{9}))?[+-]\d\d:\d\d","context":\{"version":"1.0.33"\},"event":"app.session_started"\})");
  EXPECT_TRUE(std::regex_match(written[0], shape)) << written[0];
  EXPECT_NE(written[1].find(R"("context":{},"event":"app.clean_shutdown"})"), std::string::npos);
  // The closing line break lets the next append start on a line of its own.
  EXPECT_EQ(read(file("velmora.log")).back(), '\n');
}

// Rotation cases: files present before the line, and what each holds afterwards.
struct RotationCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  // In bytes. Rotation starts at 524288 itself: one byte less still appends.
  std::uintmax_t current_size;
  bool first, second, third;  // .1 .. .3 present before
  bool rotates;
};

class Rotation : public LogFolder, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(Rotation, MovesGenerationsUpWhenTheCurrentFileIsFull) {
  const RotationCase& c = GetParam();
  const std::string current(c.current_size, 'c');
  plant(file("velmora.log"), current);
  if (c.first) plant(file("velmora.log.1"), "one\n");
  if (c.second) plant(file("velmora.log.2"), "two\n");
  if (c.third) plant(file("velmora.log.3"), "three\n");

  write_log_line(home_, "app.quit_requested", Json::object());

  if (!c.rotates) {
    // The size is checked before writing, so a file of 524287 bytes takes the whole line and ends
    // up above the limit. The next write would rotate it.
    const std::string after = read(file("velmora.log"));
    EXPECT_EQ(after.substr(0, current.size()), current);
    EXPECT_NE(after.find("app.quit_requested", current.size()), std::string::npos);
    EXPECT_EQ(fs::exists(file("velmora.log.1")), c.first);
    return;
  }
  const auto fresh = lines(file("velmora.log"));
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_NE(fresh[0].find("app.quit_requested"), std::string::npos);
  // The full file moves as it is, and the line that set off the rotation goes into the new file
  // alone.
  EXPECT_EQ(read(file("velmora.log.1")), current);
  // Each older file moves by one place: "one" from .1 to .2, "two" from .2 to .3.
  if (c.first) EXPECT_EQ(read(file("velmora.log.2")), "one\n");
  else EXPECT_EQ(fs::exists(file("velmora.log.2")), false);
  if (c.second) EXPECT_EQ(read(file("velmora.log.3")), "two\n");
  else EXPECT_FALSE(fs::exists(file("velmora.log.3")));  // the old .3 is gone either way
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rotation,
    ::testing::Values(RotationCase{"ExactlyFullRotates", 524288, false, false, false, true},
                      RotationCase{"OneByteShortAppends", 524287, true, false, false, false},
                      RotationCase{"AboveFullRotates", 524288 + 300, false, false, false, true},
                      RotationCase{"FullChainDropsTheOldest", 524288, true, true, true, true},
                      RotationCase{"GapAtTwoLeavesNoThree", 524288, true, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogFolder, UndeletableThirdGenerationLosesTheLineAndTouchesNothing) {
  const std::string current(524288, 'c');
  plant(file("velmora.log"), current);
  plant(file("velmora.log.1"), "one\n");
  plant(file("velmora.log.2"), "two\n");
  // Deleting the oldest file is the first step of a rotation. When that fails nothing has moved
  // yet, so stopping here keeps every older file; the new line is given up rather than added to a
  // full file.
  plant(file("velmora.log.3") / "keep", "a folder that is not empty cannot be deleted");

  write_log_line(home_, "app.quit_requested", Json::object());

  EXPECT_EQ(read(file("velmora.log")), current);
  EXPECT_EQ(read(file("velmora.log.1")), "one\n");
  EXPECT_EQ(read(file("velmora.log.2")), "two\n");
  EXPECT_TRUE(fs::is_directory(file("velmora.log.3")));
}

TEST_F(LogFolder, FileInPlaceOfTheLogsFolderWritesNothing) {
  plant(logs(), "not a folder");
  // Neither call may throw or replace the file that is in the way.
  write_log_line(home_, "app.quit_requested", Json::object());
  EXPECT_EQ(read(logs()), "not a folder");
  // A data home below a file cannot be created either.
  write_log_line(logs() / "deeper", "app.quit_requested", Json::object());
  EXPECT_TRUE(fs::is_regular_file(logs()));
}

TEST_F(LogFolder, FolderAndFileArePrivateWhateverTheUmask) {
  // A mask of 0 removes no rights, so the narrow modes have to be asked for; 027 would take away
  // only part of the group's. Both must end at 0700 for the folder and 0600 for the file.
  for (mode_t mask : {mode_t{0}, mode_t{027}}) {
    // A home of its own for each mask, since rights are given on creation. The number is printed
    // in decimal: octal 027 gives "umask-23".
    const fs::path home = home_ / ("umask-" + std::to_string(mask)) / "home";
    // The mask belongs to the whole process, so it is put back right after the write, before
    // anything else creates files.
    const mode_t saved = ::umask(mask);
    write_log_line(home, "e", Json::object());
    ::umask(saved);
    EXPECT_EQ(fs::status(home / "logs").permissions() & fs::perms::all, fs::perms::owner_all) << mask;
    EXPECT_EQ(fs::status(home / "logs" / "velmora.log").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << mask;
  }
}

TEST_F(LogFolder, LinksInThePlaceOfTheFolderOrTheFileAreNotFollowed) {
  // The target of both links: one home has its logs folder replaced by a link, the other just the
  // file inside it.
  const fs::path elsewhere = home_ / "elsewhere";
  plant(elsewhere / "velmora.log", "theirs\n");
  const fs::path linked_folder = home_ / "linked-folder";
  fs::create_directories(linked_folder);
  fs::create_directory_symlink(elsewhere, linked_folder / "logs");
  const fs::path linked_file = home_ / "linked-file";
  fs::create_directories(linked_file / "logs");
  fs::create_symlink(elsewhere / "velmora.log", linked_file / "logs" / "velmora.log");

  write_log_line(linked_folder, "e", Json::object());
  write_log_line(linked_file, "e", Json::object());
  EXPECT_EQ(read(elsewhere / "velmora.log"), "theirs\n");
  // The link is not swapped for a fresh file either; the line is dropped.
  EXPECT_TRUE(fs::is_symlink(linked_file / "logs" / "velmora.log"));
}

TEST_F(LogFolder, ConcurrentWritersNeverInterleaveAcrossARotation) {
  // Start just below the limit so the writers race through a rotation.
  plant(file("velmora.log"), std::string(524288 - 200, 'x') + "\n");
  // 1600 lines of under 200 bytes make less than 320000 bytes. With the file starting 199 bytes
  // below the limit, that gives exactly one rotation, so velmora.log and .1 hold everything.
  constexpr int kThreads = 8, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) write_log_line(home_, "window.left_rail_geometry", Json{{"t", t}, {"i", i}, {"pad", std::string(64, 'p')}});
    });
  }
  for (auto& th : threads) th.join();

  std::size_t parsed = 0;
  for (const char* name : {"velmora.log", "velmora.log.1"}) {
    for (const auto& line : lines(file(name))) {
      // The filler planted at the start; log lines begin with a brace.
      if (line.front() == 'x') continue;
      // Parsing without exceptions marks broken text as discarded, which is how two lines mixed
      // into each other would show.
      auto value = Json::parse(line, nullptr, false);
      ASSERT_FALSE(value.is_discarded()) << line;
      ++parsed;
    }
  }
  // Equality also rules out lines lost while one thread was moving the file and others were
  // writing.
  EXPECT_EQ(parsed, static_cast<std::size_t>(kThreads * kLines));
}

}  // namespace
}  // namespace velmora::diagnostics::testing
