// Document conversion: the arguments soffice gets (through a stand-in on
// PATH that records them), missing sources and installations without it;
// and a real conversion when LibreOffice is installed.
#include "runtime/support/qvdocument.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "testing/common/ci.h"
#include "testing/common/unique_name.h"

namespace brevant {
namespace {

namespace fs = std::filesystem;

class Convert : public ::testing::Test {
 protected:
  Convert() : dir_(fs::temp_directory_path() / ("brevant-doc-" + brevant::testing::unique_suffix())) {
    fs::create_directories(dir_ / "bin");
    const char* p = std::getenv("PATH");
    path_ = p ? p : "";
  }
  ~Convert() override {
    setenv("PATH", path_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // A stand-in soffice: writes its arguments, one a line, and the output file.
  void stand_in(bool writes) {
    fs::path s = dir_ / "bin" / "soffice";
    std::ofstream(s) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << (dir_ / "args").string()
                     << "\"\n"
                     << (writes ? "touch \"$7/$(basename \"$8\" .txt).pdf\"\n" : "")
                     << "exit 0\n";
    fs::permissions(s, fs::perms::owner_all);
    setenv("PATH", ((dir_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
  }
  fs::path dir_;
  std::string path_;
};

TEST_F(Convert, ArgumentsReachSofficeUnchanged) {
  stand_in(true);
  fs::path source = dir_ / "carta \"de\" venta's.txt";
  std::ofstream(source) << "hola";
  std::string target;
  ASSERT_EQ(qv_convert_document(source.string(), "pdf", dir_.string(), target), k_qv_doc_ok);
  EXPECT_EQ(target, (dir_ / "carta \"de\" venta's.pdf").string());
  std::ifstream in(dir_ / "args");
  std::stringstream got;
  got << in.rdbuf();
  // First a profile of the conversion's own, gone once it is done.
  std::string profile;
  std::getline(got, profile);
  const std::string prefix = "-env:UserInstallation=file://";
  ASSERT_EQ(profile.rfind(prefix, 0), 0u) << profile;
  EXPECT_FALSE(fs::exists(profile.substr(prefix.size()))) << profile;
  std::string rest(std::istreambuf_iterator<char>(got), {});
  EXPECT_EQ(rest, "--headless\n--norestore\n--convert-to\npdf\n--outdir\n" + dir_.string() + "\n" + source.string() + "\n");
}

// A source whose name begins with "-" reaches soffice as the file to
// convert ("./-p.txt"), never as one of its options (-p prints).
TEST_F(Convert, ASourceNamedLikeAnOptionIsConvertedAsAFile) {
  stand_in(true);
  std::ofstream(dir_ / "-p.txt") << "hola";
  const fs::path was = fs::current_path();
  fs::current_path(dir_);
  std::string target;
  const int rc = qv_convert_document("-p.txt", "pdf", dir_.string(), target);
  fs::current_path(was);
  ASSERT_EQ(rc, k_qv_doc_ok);
  EXPECT_EQ(target, (dir_ / "-p.pdf").string());
  std::ifstream in(dir_ / "args");
  std::string last;
  for (std::string line; std::getline(in, line);) last = line;
  EXPECT_EQ(last, "./-p.txt");
}

TEST_F(Convert, FailuresAreReported) {
  std::string target = "x";
  EXPECT_EQ(qv_convert_document((dir_ / "none.txt").string(), "pdf", dir_.string(), target), k_qv_doc_no_source);
  std::ofstream(dir_ / "a.txt") << "hola";
  setenv("PATH", (dir_ / "bin").string().c_str(), 1);  // no soffice there
  EXPECT_EQ(qv_convert_document((dir_ / "a.txt").string(), "pdf", dir_.string(), target), k_qv_doc_no_office);
  stand_in(false);  // runs but writes nothing
  EXPECT_EQ(qv_convert_document((dir_ / "a.txt").string(), "pdf", dir_.string(), target), k_qv_doc_failed);
  EXPECT_TRUE(target.empty());
}

TEST_F(Convert, RealConversionWhenInstalled) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) BREVANT_NEEDS("LibreOffice is not installed");
  std::ofstream(dir_ / "nota.txt") << "Texto de prueba";
  std::string target;
  ASSERT_EQ(qv_convert_document((dir_ / "nota.txt").string(), "pdf", dir_.string(), target), k_qv_doc_ok);
  std::ifstream pdf(target);
  std::string head(4, '\0');
  pdf.read(head.data(), 4);
  EXPECT_EQ(head, "%PDF");
}

}  // namespace
}  // namespace brevant
