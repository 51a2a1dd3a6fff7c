// The word-processor wrappers through the real component.
#include "runtime/office/qvword.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "testing/office/office_test_support.h"

namespace brevant {
namespace {

using office_testing::read_file;
using office_testing::ShowingOperator;
using office_testing::TempFolder;

TEST(WordProcessor, TextIsWrittenReplacedAndSavedInEveryType) {
  TempFolder dir;
  long h = 0;
  ASSERT_EQ(qvWOpen("  " + (dir / "carta.odt") + " ", h), 0);
  ASSERT_EQ(qvWPut(h, "Estimado cliente: su saldo es SALDO."), 0);
  ASSERT_EQ(qvWPut(h, " Saludos, Saldo.", 1), 0);  // appended
  std::string text;
  ASSERT_EQ(qvWGet(h, text), 0);
  EXPECT_EQ(text, "Estimado cliente: su saldo es SALDO. Saludos, Saldo.");
  struct Case {
    const char* old_text;
    const char* new_text;
    int match_case, whole_word;
    const char* after;
  };
  const Case cases[] = {
      {"SALDO", "1.500", 1, 0, "Estimado cliente: su saldo es 1.500. Saludos, Saldo."},
      {"saldo", "importe", 0, 1, "Estimado cliente: su importe es 1.500. Saludos, importe."},
      {"cli", "X", 0, 1, "Estimado cliente: su importe es 1.500. Saludos, importe."},  // not a whole word
  };
  for (const Case& c : cases) {
    ASSERT_EQ(qvWReplace(h, c.old_text, c.new_text, c.match_case, c.whole_word), 0);
    qvWGet(h, text);
    EXPECT_EQ(text, c.after) << c.old_text;
  }
  ASSERT_EQ(qvWSave(h), 0);
  struct Type {
    const char* type;
    const char* file;
    std::string starts;
  };
  const Type types[] = {
      {"", "carta.doc", std::string("\xD0\xCF\x11\xE0", 4)},  // the default type: Word 97
      {" docx ", "carta.docx", "PK"},
      {"rtf", "carta.rtf", "{\\rtf"},
      {"pdf", "carta.pdf", "%PDF"},
      {"txt", "carta.txt", "Estimado cliente: su importe es 1.500. Saludos, importe.\n"},
  };
  for (const Type& t : types) {
    int rc = *t.type ? qvWSaveAs(h, " " + (dir / t.file) + " ", t.type) : qvWSaveAs(h, dir / t.file);
    ASSERT_EQ(rc, 0) << t.type;
    EXPECT_EQ(read_file(dir / t.file).substr(0, t.starts.size()), t.starts) << t.type;
  }
  EXPECT_EQ(qvWSaveAs(h, dir / "carta.xyz", "xyz"), k_office_arg);
  // DOS text: code page 850 and CR LF line ends.
  qvWPut(h, "Año\nDos");
  ASSERT_EQ(qvWSaveAs(h, dir / "dos.txt", "txt", 1, 1), 0);
  EXPECT_EQ(read_file(dir / "dos.txt"), "A\xA4o\r\nDos\r\n");
  EXPECT_EQ(qvWGetDocument(h), dir / "carta.odt");
  ASSERT_EQ(qvWClose(h), 0);
  long again = 0;
  ASSERT_EQ(qvWOpen(dir / "carta.odt", again), 0);
  qvWGet(again, text);
  EXPECT_EQ(text, "Estimado cliente: su importe es 1.500. Saludos, importe.");  // saved before the last put
  qvWClose(again);
}

// What the office saves takes its name only once whole: a link at the name
// (of "save as", or of the document's own file for "save") is replaced by
// the document and its target left as it was; nothing is left behind.
TEST(WordProcessor, SavingReplacesTheFileAndNeverWritesThroughALink) {
  namespace fs = std::filesystem;
  TempFolder dir;
  std::ofstream(dir / "victim.txt") << "victim";
  fs::create_symlink(dir / "victim.txt", dir / "carta.pdf");
  long h = 0;
  ASSERT_EQ(qvWOpen(dir / "carta.odt", h), 0);
  ASSERT_EQ(qvWPut(h, "Estimado cliente"), 0);
  ASSERT_EQ(qvWSaveAs(h, dir / "carta.pdf", "pdf"), 0);
  EXPECT_TRUE(read_file(dir / "victim.txt") == "victim") << "written through the link";
  EXPECT_FALSE(fs::is_symlink(dir / "carta.pdf"));
  EXPECT_EQ(read_file(dir / "carta.pdf").substr(0, 4), "%PDF");
  // The document's own file.
  fs::remove(dir / "carta.odt");
  fs::create_symlink(dir / "victim.txt", dir / "carta.odt");
  ASSERT_EQ(qvWSave(h), 0);
  EXPECT_TRUE(read_file(dir / "victim.txt") == "victim") << "written through the link";
  EXPECT_FALSE(fs::is_symlink(dir / "carta.odt"));
  EXPECT_EQ(read_file(dir / "carta.odt").substr(0, 2), "PK");
  // A folder at the name can't be replaced: error 5, the folder as it was.
  fs::create_directory(dir / "carpeta.doc");
  EXPECT_EQ(qvWSaveAs(h, dir / "carpeta.doc", "doc"), k_office_save);
  EXPECT_TRUE(fs::is_directory(dir / "carpeta.doc"));
  ASSERT_EQ(qvWClose(h), 0);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"carpeta.doc", "carta.odt", "carta.pdf", "victim.txt"}));
  for (const auto& entry : fs::directory_iterator(OfficeProcess::instance().private_dir()))
    EXPECT_NE(entry.path().filename().string().rfind("store-", 0), 0u) << entry.path();
}

TEST(WordProcessor, TemplateReadOnlyMessagesAndErrors) {
  TempFolder dir;
  auto op = std::make_shared<ShowingOperator>();
  OperatorScope scope(op);
  long t = 0;
  ASSERT_EQ(qvWOpen(dir / "modelo.odt", t), 0);
  qvWPut(t, "Modelo de carta");
  qvWSave(t);
  qvWClose(t);
  // The template is taken as given: with blanks around it there is no such file.
  EXPECT_EQ(qvWTemplate(" " + (dir / "modelo.odt")), 0);
  long h = 0;
  EXPECT_EQ(qvWOpen(dir / "a.odt", h), k_office_open);
  ASSERT_EQ(qvWTemplate(dir / "modelo.odt"), 0);
  ASSERT_EQ(qvWOpen(dir / "b.odt", h), 0);
  std::string text;
  qvWGet(h, text);
  EXPECT_EQ(text, "Modelo de carta");
  qvWClose(h);
  qvWTemplate("");
  ASSERT_EQ(qvWReadOnly(1), 0);
  ASSERT_EQ(qvWOpen(dir / "modelo.odt", h), 0);
  EXPECT_EQ(qvWSave(h), k_office_readonly);
  int e = 0;
  EXPECT_EQ(qvWError(e), k_office_readonly);
  EXPECT_EQ(e, k_office_readonly);
  qvWClose(h);
  qvWReadOnly(0);
  // A spreadsheet handle is not a text document.
  EXPECT_EQ(qvWGet(987654, text), k_office_handle);
  EXPECT_TRUE(op->boxes().empty());
  EXPECT_EQ(qvWDspMsg(1), k_office_handle);
  EXPECT_EQ(qvWPut(987654, "x"), k_office_handle);
  EXPECT_EQ(op->boxes().size(), 1u);
  qvWDspMsg(0);
  // Show and preview hand private copies to the desktop.
  ASSERT_EQ(qvWOpen(dir / "modelo.odt", h), 0);
  ASSERT_EQ(qvWShow(h), 0);
  ASSERT_EQ(qvWPrint(h, 1), 0);
  ASSERT_EQ(op->urls.size(), 2u);
  EXPECT_EQ(read_file(op->urls[1].substr(7)).substr(0, 4), "%PDF");
  EXPECT_EQ(qvWHide(h), 0);
  EXPECT_EQ(qvWRunMacro(h, "app:Tools.Strings.DeleteStr", {std::string("carta"), std::string("a")}), 0);
  OfficeValue r;
  qvWMacroReturnValue(r);
  EXPECT_EQ(r, OfficeValue(std::string("crt")));
  qvWClose(h);
}

TEST(WordProcessor, SpellCheckCountsTheWordsTheDictionaryDoesNotKnow) {
  TempFolder dir;
  long h = 0;
  ASSERT_EQ(qvWOpen(dir / "o.odt", h), 0);
  qvWPut(h, "La factura fue pagada ayer.");
  ASSERT_EQ(qvWSpellCheck(h), 0);
  int unknown = -1;
  ASSERT_EQ(QvWordApp().spellcheck(h, &unknown), 0);
  EXPECT_EQ(unknown, 0);
  qvWPut(h, "La fatcura fue pgada ayer.");
  ASSERT_EQ(QvWordApp().spellcheck(h, &unknown), 0);
  EXPECT_EQ(unknown, 2);
  qvWClose(h);
}

}  // namespace
}  // namespace brevant
