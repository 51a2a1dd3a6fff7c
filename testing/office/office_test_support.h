// What the office tests share: a private folder per case, an operator that
// records the documents the desktop is asked to show, and a small two-sheet
// workbook as flat OpenDocument text.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "testing/common/scripted_operator.h"
#include "testing/common/unique_name.h"

namespace brevant::office_testing {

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
