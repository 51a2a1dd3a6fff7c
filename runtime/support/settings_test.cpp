// Settings read as numbers: a value that is not one, or is below its least
// value, is an error naming the setting, never the default used silently;
// a settings file named but unreadable is an error too.
#include "runtime/support/settings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/unique_name.h"

using namespace brevant;

namespace {

struct Env {
  Env(const char* name, const char* value) : name_(name) { setenv(name, value, 1); reload_settings(); }
  ~Env() { unsetenv(name_); reload_settings(); }
  const char* name_;
};

bool mentions(const std::vector<std::string>& problems, const std::string& text) {
  for (const auto& p : problems)
    if (p.find(text) != std::string::npos) return true;
  return false;
}

TEST(Settings, NumbersAreCheckedNotDefaulted) {
  EXPECT_TRUE(settings_problems().empty());
  EXPECT_EQ(setting_number("BREVANT_LOCK_WAIT_SECONDS", 300), 300);
  struct Case {
    const char* value;
    const char* said;  // "" when the value is good
  } cases[] = {{"45", ""}, {" 7 ", ""}, {"", ""}, {"abc", "is not a whole number: \"abc\""},
               {"12s", "is not a whole number"}, {"-1", "is -1, below its least value 0"},
               {"99999999999999999999", "is not a whole number"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Env env("BREVANT_LOCK_WAIT_SECONDS", c.value);
    const auto problems = settings_problems();
    if (*c.said == 0) {
      EXPECT_TRUE(problems.empty());
      continue;
    }
    EXPECT_TRUE(mentions(problems, std::string("BREVANT_LOCK_WAIT_SECONDS ") + c.said));
    EXPECT_THROW(setting_number("BREVANT_LOCK_WAIT_SECONDS", 300), SettingError);
  }
}

TEST(Settings, TheNamedFileMustBeReadable) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("brevant_settings_" +
                                                                               brevant::testing::unique_suffix());
  {
    Env env("BREVANT_SETTINGS", file.c_str());
    EXPECT_TRUE(mentions(settings_problems(), "settings file " + file.string() + " named by BREVANT_SETTINGS"));
  }
  std::ofstream(file) << "# the installation's settings\nBREVANT_RECONNECT_SECONDS = soon\n";
  {
    Env env("BREVANT_SETTINGS", file.c_str());
    const auto problems = settings_problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(mentions(problems, "BREVANT_RECONNECT_SECONDS is not a whole number: \"soon\""));
  }
  std::filesystem::remove(file);
}

}  // namespace
