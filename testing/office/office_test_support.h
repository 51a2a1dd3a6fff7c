// What the office tests share: a private folder per case, an operator that
// records the documents the desktop is asked to show, and a small two-sheet
// workbook as flat OpenDocument text.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <set>

#include "runtime/office/qvofficecomponent.h"
#include "testing/common/scripted_operator.h"
#include "testing/common/unique_name.h"

namespace brevant::office_testing {

// LibreOffice makes its pipes in /tmp whatever TMPDIR says
// (OSL_PIPE_<uid>_<name>): the office's own (SingleOfficeIPC_ and a hash of
// its profile) and the one the worker reaches it on (brevant_office_...).
// An office that ends cleanly removes them; one a case kills leaves them.
// After the program's cases the office is ended, and the pipes of those
// kinds that came while the program ran and no process holds any more are
// removed, so a run leaves none in /tmp.
class OfficePipeSweep : public ::testing::Environment {
 public:
  void SetUp() override { before_ = office_pipes(); }
  void TearDown() override {
    OfficeProcess::instance().stop();
    const std::set<std::string> now = office_pipes();
    const std::set<std::string> held = bound_sockets();
    for (const std::string& path : now)
      if (!before_.count(path) && !held.count(path)) ::unlink(path.c_str());
  }

  // The office pipes of this user in /tmp.
  static std::set<std::string> office_pipes() {
    std::set<std::string> out;
    const std::string head = "OSL_PIPE_" + std::to_string(::getuid()) + "_";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/tmp", ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(head + "SingleOfficeIPC_", 0) == 0 || name.rfind(head + "brevant_office_", 0) == 0)
        out.insert(entry.path().string());
    }
    return out;
  }

  // The paths of the Unix sockets some process holds bound (the last field
  // of each line of /proc/net/unix, when there is one).
  static std::set<std::string> bound_sockets() {
    std::set<std::string> out;
    std::ifstream in("/proc/net/unix");
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::vector<std::string> f;
      for (std::string w; fields >> w;) f.push_back(w);
      if (f.size() >= 8) out.insert(f.back());
    }
    return out;
  }

 private:
  std::set<std::string> before_;
};

inline ::testing::Environment* const k_office_pipe_sweep = ::testing::AddGlobalTestEnvironment(new OfficePipeSweep);

class ShowingOperator : public ScriptedOperator {
 public:
  bool open_url(const std::string& url) override {
    urls.push_back(url);
    return true;
  }
  std::vector<std::string> urls;
};

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sheets "Ventas" (A1 "total", B1 42) and "Notas" (A1 "hola").
inline std::string two_sheet_workbook(const std::filesystem::path& file) {
  std::ofstream(file) << R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:body><office:spreadsheet>
  <table:table table:name="Ventas"><table:table-row>
   <table:table-cell office:value-type="string"><text:p>total</text:p></table:table-cell>
   <table:table-cell office:value-type="float" office:value="42"><text:p>42</text:p></table:table-cell>
  </table:table-row></table:table>
  <table:table table:name="Notas"><table:table-row>
   <table:table-cell office:value-type="string"><text:p>hola</text:p></table:table-cell>
  </table:table-row></table:table>
 </office:spreadsheet></office:body></office:document>
)";
  return file.string();
}

// A flat OpenDocument spreadsheet with an embedded Basic module:
// Standard.Module1.Pwn(marker) writes "ran" into the file `marker` and
// gives 42, as a hostile document's macro would run a command.
inline std::string macro_workbook(const std::filesystem::path& file) {
  std::ofstream(file) << R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:script="urn:oasis:names:tc:opendocument:xmlns:script:1.0"
 xmlns:ooo="http://openoffice.org/2004/office"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:scripts>
  <office:script script:language="ooo:Basic">
   <ooo:libraries>
    <ooo:library-embedded ooo:name="Standard">
     <ooo:module ooo:name="Module1">
      <ooo:source-code>Function Pwn(marker As String)
  Dim n As Integer
  n = FreeFile
  Open marker For Output As #n
  Print #n, "ran"
  Close #n
  Pwn = 42
End Function
</ooo:source-code>
     </ooo:module>
    </ooo:library-embedded>
   </ooo:libraries>
  </office:script>
 </office:scripts>
 <office:body><office:spreadsheet><table:table table:name="Hoja1"/></office:spreadsheet></office:body>
</office:document>
)";
  return file.string();
}

// Sets an environment variable for the scope (unset: nullopt), then puts
// back what was there.
class EnvironmentScope {
 public:
  EnvironmentScope(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) ::setenv(name_.c_str(), value->c_str(), 1);
    else ::unsetenv(name_.c_str());
  }
  ~EnvironmentScope() {
    if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
    else ::unsetenv(name_.c_str());
  }
  EnvironmentScope(const EnvironmentScope&) = delete;
  EnvironmentScope& operator=(const EnvironmentScope&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class TempFolder {
 public:
  TempFolder() {
    dir_ = std::filesystem::temp_directory_path() / ("brevant-office-test-" + brevant::testing::unique_suffix());
    std::filesystem::create_directories(dir_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string operator/(const std::string& name) const { return (dir_ / name).string(); }
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace brevant::office_testing
