// A temporary data home for the log tests, with helpers to read and plant log files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::diagnostics::testing {

namespace fs = std::filesystem;

class LogFolder : public ::testing::Test {
 protected:
  // The process id and the running test's name keep the folder apart from those of other tests and
  // parallel runs. It is emptied first because process ids get reused and an earlier run may have
  // left files behind.
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("velmora-log-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, so cleanup cannot turn a
    // passing test into a failing one.
    fs::remove_all(home_, ec);
  }

  fs::path logs() const { return home_ / "logs"; }
  // The writer's source of the data home, always this fixture's folder.
  std::function<fs::path()> fixed_home() const {
    // The path is copied into the lambda, so the writer thread can call it without touching the
    // fixture.
    return [home = home_] { return home; };
  }
  fs::path file(const char* name) const { return logs() / name; }

  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so lines() gives no lines for a log
    // that does not exist yet.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void plant(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  static std::vector<std::string> lines(const fs::path& p) {
    std::vector<std::string> out;
    std::istringstream in(read(p));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  fs::path home_;
};

}  // namespace velmora::diagnostics::testing
