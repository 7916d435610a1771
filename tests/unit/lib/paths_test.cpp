/*
 * Checks how the application folder and the default data home follow from XDG_DATA_HOME and HOME.
 * A table sets both variables, both functions are called, and guards put the environment back at
 * the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "lib/paths.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::lib {
namespace {

// Keeps the name as a bare pointer, so the string passed in must outlive the guard; the literals
// used here do.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v;
  }
  ~EnvGuard() {
    if (saved_) setenv(name_, saved_->c_str(), 1);
    else unsetenv(name_);
  }
  // Null removes the variable, while "" sets it to an empty value; the table tests these as
  // separate cases.
  void set(const char* value) {
    if (value) setenv(name_, value, 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(Paths, FollowTheXdgDataHomeRules) {
  EnvGuard xdg("XDG_DATA_HOME");
  EnvGuard home("HOME");
  struct Case {
    const char* xdg;
    const char* home;
    const char* folder;  // nullptr: an error
  } cases[] = {
      {"/x/data", "/h", "/x/data/cn.velmora.desktop"},
      {nullptr, "/h", "/h/.local/share/cn.velmora.desktop"},
      {"", "/h", "/h/.local/share/cn.velmora.desktop"},
      {"relative/data", "/h", "/h/.local/share/cn.velmora.desktop"},
      {nullptr, nullptr, nullptr},
      {nullptr, "relative", nullptr},
  };
  for (const auto& c : cases) {
    xdg.set(c.xdg);
    home.set(c.home);
    auto folder = app_data_folder();
    auto data_home = default_data_home();
    // Without a usable base both functions must fail, and the loop moves on before either result
    // is dereferenced.
    if (c.folder == nullptr) {
      EXPECT_FALSE(folder);
      EXPECT_FALSE(data_home);
      continue;
    }
    ASSERT_OK(folder);
    EXPECT_EQ(*folder, c.folder);
    ASSERT_OK(data_home);
    // The data home is a sibling of the application folder: /x/data/cn.velmora.desktop goes with
    // /x/data/Pemblor.
    EXPECT_EQ(*data_home, folder->parent_path() / "Pemblor");
  }
}

}  // namespace
}  // namespace velmora::lib
