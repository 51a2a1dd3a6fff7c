// The export dialog's events.
#include "library/wexpxls.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "library/export.h"
#include "library/files.h"
#include "testing/common/scripted_operator.h"
#include "testing/common/unique_name.h"

namespace brevant::xkernel {
namespace {

// Drives the dialog's events directly, without a screen, and checks the fields they leave behind.
// Each test builds its own dialog and calls U11xpXLS before the events, except where the list of
// formats is checked or wexpxls does it. The operator, the runner and the file chooser are
// replaced where a test needs scripted behaviour, and the runner and the chooser are put back at
// the end because they outlive the test.
TEST(ExportDialog, ConfirmCompletesTheNameAndHandsBackTheFormat) {
  struct Case {
    const char *name, *format, *back;
  } cases[] = {{"ventas", "XL5", "ventas.XLS"},
               {"/tmp/Datos.txt", "TXT", "/tmp/Datos.txt"},
               {"", "XLS", ".XLS"},
               {"lista", "DAT", "lista.DAT"}};
  for (const Case& c : cases) {
    CW549 d(c.name, "");
    d.U11xpXLS();
    EXPECT_TRUE(d.format_enabled);
    d.av26fmt = c.format;
    EXPECT_TRUE(d.U14xpXLS());
    EXPECT_EQ(d.av22arc, c.back);
    EXPECT_EQ(d.av27format, c.format);
  }
}

TEST(ExportDialog, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes) {
  auto op = std::make_shared<ScriptedOperator>();
  OperatorScope scope(op);
  std::string file = (std::filesystem::temp_directory_path() / ("brevant-dlg-" + brevant::testing::unique_suffix() + ".TXT")).string();
  WriteFileFromString(file, "x");
  CW549 d(file, "TXT");
  d.U11xpXLS();
  // The answer is queued before the confirm that asks for it.
  op->answer(Answer::No);
  EXPECT_FALSE(d.U14xpXLS());
  EXPECT_FALSE(d.closed);
  EXPECT_EQ(d.av23archiv, file);
  op->answer(Answer::Yes);
  EXPECT_TRUE(d.U14xpXLS());
  EXPECT_EQ(d.av22arc, file);
  // One box for each attempt: the first No does not silence the question.
  ASSERT_EQ(op->boxes().size(), 2u);
  EXPECT_EQ(op->boxes()[0].text, "El archivo " + file + " ya existe, ¿ desea sobreescribirlo ?");
  EXPECT_EQ(op->boxes()[0].title, "QOR");
  std::filesystem::remove(file);
}

TEST(ExportDialog, AGivenFormatIsFixedAndRtfBringsItsOwnEntry) {
  CW549 rtf("carta", "RTF");
  rtf.U11xpXLS();
  // The seven built-in formats plus the RTF entry added at start.
  EXPECT_EQ(rtf.formats().size(), 8u);
  EXPECT_EQ(rtf.av26fmt, "RTF");
  EXPECT_FALSE(rtf.format_enabled);
  EXPECT_EQ(rtf.av29lista, "Riched Text Format:RTF");
  // No operator is scripted here, so this relies on no carta.RTF in the working directory.
  EXPECT_TRUE(rtf.U14xpXLS());
  EXPECT_EQ(rtf.av22arc, "carta.RTF");
  CW549 txt("", "TXT");
  txt.U11xpXLS();
  EXPECT_EQ(txt.formats().size(), 7u);
  EXPECT_FALSE(txt.format_enabled);
  EXPECT_EQ(txt.av29lista, "");
}

TEST(ExportDialog, EveryFormatOfferedIsOneTheExportWrites) {
  // U11xpXLS is not called, so the list is the constructor's own.
  CW549 d("", "");
  for (const ExportFormat& f : d.formats()) {
    EXPECT_NE(f.value, "RTF");
    EXPECT_FALSE(f.text.empty());
  }
  EXPECT_EQ(d.formats().size(), 7u);
}

TEST(ExportDialog, ClosingHandsBackBlanksAndTheFormatReceived) {
  auto old = set_export_dialog_runner([](CW549& d) { d.close(); });
  std::string file = "ventas", format = "";
  wexpxls(file, format);
  EXPECT_EQ(file, std::string(40, ' '));
  EXPECT_EQ(format, "");
  format = "TXT";
  // file now holds the 40 blanks of the first run; only the format matters here.
  wexpxls(file, format);
  EXPECT_EQ(format, "TXT");
  set_export_dialog_runner(old);
}

TEST(ExportDialog, SelectUsesTheFileDialogOnlyFromTheFileField) {
  std::string asked = "none";
  auto old = set_file_chooser([&](const std::string& types) {
    asked = types;
    return std::string();  // cancelled
  });
  CW549 d("ventas", "");
  d.U11xpXLS();
  d.U13xpXLS(false);
  // The initial "none" still standing proves that the chooser was not called.
  EXPECT_EQ(asked, "none");
  EXPECT_EQ(d.av23archiv, "ventas");
  d.U13xpXLS(true);
  EXPECT_EQ(asked, k_default_file_types);
  EXPECT_EQ(d.av23archiv, "");  // a cancelled dialog empties the field
  d.U12xpXLS();
  // Start hides the program name, so a single toggle shows it.
  EXPECT_TRUE(d.program_name_visible);
  set_file_chooser(old);
}

}  // namespace
}  // namespace brevant::xkernel
