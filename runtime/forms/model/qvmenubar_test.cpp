// Menus, the status toolbar, display classes and the helper procedures.
#include "runtime/forms/model/qvmenubar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvhelpers.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "testing/forms/formdriver.h"
#include "testing/forms/mode_codes.h"
#include "testing/forms/testform.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

// Checks the menus together with the status toolbar, the display-only controls and the helper
// procedures for modes, numbers, files and waiting. Most of these work on state shared by the
// process: the application object with its menu bar and key bindings, the toolbar, the message
// language and the clock. Setup therefore resets the application, drops the toolbar and selects
// Spanish before each test, and a test that replaces the clock puts the old one back itself. Menu
// tests build options, render them and then read the application's bar, not the form's own list.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QVApplication::get().reset();
    qvtb_release();
    set_qv_msgl("spa");
  }
  void TearDown() override { QVApplication::get().reset(); }
};

// The pad captions in bar order; an empty result means the bar has been cleared.
std::vector<std::string> pads() {
  std::vector<std::string> out;
  for (const auto& p : QVApplication::get().menubar.pads) out.push_back(p.prompt);
  return out;
}

// A second screen with its own close action, to see which form the menu reaches.
class OtherForm : public TestForm {
 public:
  OtherForm() { Name = "CTOTRA"; }
  int closes = 0;
  // The bar "Cerrar" runs "KeyPress(27)", which ends here; counting instead of closing keeps the
  // form open for the rest of the test.
  void DoEscape() override { ++closes; }
};

TEST_F(MenuTest, EachActivationEmptiesTheBarAndRefillsItFiftyMillisecondsLater) {
  TestForm first;
  OtherForm second;
  FormDriver d(first);
  QVApplication& app = QVApplication::get();
  app.open(first);
  app.open(second);
  app.activate(first);
  EXPECT_TRUE(pads().empty());
  // Waiting 49 and then 1 millisecond pins the delay to exactly 50: still empty before it, filled
  // on it.
  d.wait_ms(49);
  EXPECT_TRUE(pads().empty());
  d.wait_ms(1);
  EXPECT_EQ(pads(), (std::vector<std::string>{"Acciones", "Ver", "Ayuda"}));
  app.activate(second);
  EXPECT_TRUE(pads().empty());
  d.wait_ms(50);
  ASSERT_EQ(pads().size(), 3u);
  // "Cerrar" reaches the form in front.
  EXPECT_TRUE(app.choose("_mp1", "2"));
  EXPECT_EQ(second.closes, 1);
  // The form opened first is still there, so the choice went to the active form alone.
  EXPECT_FALSE(first.released);
  // Later firings do nothing until the next activation.
  app.menubar.remove_pads();
  d.wait_ms(1000000);
  EXPECT_TRUE(pads().empty());
}

TEST_F(MenuTest, RenderingTwiceKeepsEachOptionOnce) {
  TestForm form;
  form.LoadMenuBar();
  size_t options = form.qvmenubar.option_count();
  // The ids exist by now, so the second load adds no option but still empties and refills the bar.
  form.LoadMenuBar();
  EXPECT_EQ(form.qvmenubar.option_count(), options);
  const AppMenuBar::Popup* actions = QVApplication::get().menubar.popup("_mp1");
  ASSERT_NE(actions, nullptr);
  std::vector<std::string> bars;
  for (const auto& i : actions->items) bars.push_back(i.prompt);
  // "Eliminar" in third place shows that the test form counts as a transaction. The fourth bar is
  // its designer event, read below at index 3 and run as "Do" plus the event name.
  EXPECT_EQ(bars, (std::vector<std::string>{"Confirmar", "Cerrar", "Eliminar", "Panel Id On/Off"}));
  EXPECT_EQ(actions->items[3].exec, "DoU122");
  EXPECT_TRUE(form.qvmenubar.existsOption("Qv_"));
  EXPECT_FALSE(form.qvmenubar.existsOption("Qx"));
}

TEST_F(MenuTest, DisabledOptionLosesItsAccessKeyMark) {
  QVMenuBar bar;
  bar.AddPad("p", "_m9", "_mp9", "\\<Archivo", false, "");
  bar.AddBar("b", "_mp9", 1, "\\<Abrir", true, "", "DoFirst");
  bar.AddBar("b", "_mp9", 1, "Otra", true, "", "DoLast");  // an id that exists is ignored
  bar.Render();
  const AppMenuBar& mb = QVApplication::get().menubar;
  EXPECT_EQ(mb.pads.at(0).prompt, "Archivo");
  EXPECT_FALSE(mb.pads.at(0).enabled);
  // The enabled bar keeps its mark, whereas the disabled pad above lost it. Prompt and procedure
  // both come from the first "b".
  EXPECT_EQ(mb.find_bar("_mp9", "1")->prompt, "\\<Abrir");
  EXPECT_EQ(mb.find_bar("_mp9", "1")->exec, "DoFirst");
}

TEST_F(MenuTest, BarShortcutFreesAFunctionKeyBoundToAStarCommand) {
  QVApplication& app = QVApplication::get();
  app.key_bindings["F5"] = "*DoRefresh";
  app.key_bindings["F6"] = "DoNext";
  QVMenuBar bar;
  bar.AddBar("b5", "_mp1", 1, "Renovar", true, "F5", "DoRefresh");
  bar.AddBar("b6", "_mp1", 2, "Siguiente", true, "F6", "DoNext");
  bar.Render();
  // Only the binding that starts with "*" goes; F6 was bound to a plain command and keeps it,
  // although its bar has a shortcut too.
  EXPECT_EQ(app.key_bindings.count("F5"), 0u);
  EXPECT_EQ(app.key_bindings.count("F6"), 1u);
}

TEST_F(MenuTest, StatusToolbarPanels) {
  QVToolBar& tb = qvtb_make();
  EXPECT_TRUE(tb.visible);
  tb.RefreshMode();
  // The panel shows a blank followed by the mode's code, so with no mode set only the blank is
  // left.
  EXPECT_EQ(tb.qvsb.panel1, " ");
  tb.qv_mode = Mode::display;
  tb.RefreshMode();
  EXPECT_EQ(tb.qvsb.panel1, " DSP");
  tb.SetIconText("Procesando", "icono.ico");
  EXPECT_EQ(tb.GetMessageValue(), "Procesando");
  // Message and mode are kept apart: neither a new message here nor Clear further down touches the
  // mode panel.
  EXPECT_EQ(tb.qvsb.panel1, " DSP");
  tb.HideSB();
  qvtb_status("");
  EXPECT_FALSE(tb.visible);  // an empty message does not show a hidden bar
  qvtb_status("Hola");
  EXPECT_TRUE(tb.visible);
  tb.Clear();
  EXPECT_EQ(tb.GetMessageValue(), "");
  EXPECT_EQ(tb.qvsb.panel1, " DSP");
}

// The file picture takes its picture from its path as it starts, in the
// size mode one below the stretch code, and repaints on a refresh.
TEST_F(MenuTest, AFilePictureLoadsItsPathAtItsStart) {
  QVForm form("CTVISTA");
  CQVImage1& plain = form.Add<CQVImage1>("i0", "banner.bmp");
  CQVImage1& image = form.Add<CQVImage1>("i1");
  image.picturepath = "/srv/fotos/producto.png";
  image.Stretch = 2;
  plain.Init();
  image.Init();
  EXPECT_EQ(plain.Picture, "banner.bmp");
  EXPECT_EQ(plain.PictureSizeMode, 0);
  EXPECT_EQ(image.Picture, "/srv/fotos/producto.png");
  EXPECT_EQ(image.PictureSizeMode, 1);
  std::vector<bool> shown;
  image.Visible = true;
  // Records the visibility at each change notice. Refresh hides the picture and shows it again, so
  // the first entry is false and the last true; the count is a lower bound, leaving room for
  // further notices.
  image.on_changed = [&] { shown.push_back(image.Visible); };
  image.Refresh();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_FALSE(shown.front());
  EXPECT_TRUE(shown.back());
  EXPECT_TRUE(image.Visible);
}

TEST_F(MenuTest, DisplayControlsNeverFailAndNeverTakeTheFocus) {
  QVForm form("CTVISTA");
  CQVLabel& label = form.Add<CQVLabel>("l", "Etiqueta");
  CQVRect& rect = form.Add<CQVRect>("r");
  CQVTimer& timer = form.Add<CQVTimer>("t");
  CQVImage& image = form.Add<CQVImage>("i");
  for (QVControl* c : std::vector<QVControl*>{&label, &rect, &timer, &image}) {
    c->Width = 10;
    EXPECT_TRUE(c->ValidObj()) << c->Name;
    EXPECT_FALSE(c->IsActive()) << c->Name;
    EXPECT_FALSE(c->CanActivate()) << c->Name;
  }
  // The answer is -1 when no control in the range fails.
  EXPECT_EQ(form.ValidObj2(0, 5, 5), -1);
  EXPECT_FALSE(form.SetFocusEnabled(1, 0, 1, true, false));
  EXPECT_EQ(form.qv_lastvld, 4);
}

TEST_F(MenuTest, IdiomModeByLanguage) {
  struct Case {
    const char* language;
    const char* mode;
    const char* words;
  };
  // "DSP" has no word of its own and comes back as the code itself.
  for (const Case& c : {Case{"spa", "INS", "Insertar"}, Case{"spa", "DLT", "Eliminar"},
                        Case{"ita", "INS", "Inserimento"}, Case{"por", "UPD", "Atualizar"},
                        Case{"eng", "UPD", "Update"}, Case{"spa", "DSP", "DSP"}}) {
    set_qv_msgl(c.language);
    EXPECT_EQ(IdiomMode(c.mode), c.words) << c.language << " " << c.mode;
  }
  // The language is global and the loop ends on another setting's turn, so it is set explicitly
  // here.
  set_qv_msgl("spa");
}

TEST_F(MenuTest, NumberBasesAndEmptyValues) {
  // Zero has no digits in this conversion and gives an empty text, not "0".
  EXPECT_EQ(Hex(0), "");
  EXPECT_EQ(Hex(255), "FF");
  // 251658240 is F000000 in hexadecimal, so adding 10 changes only the last digit, to A.
  EXPECT_EQ(Hex(251658240 + 10), "F00000A");
  EXPECT_EQ(GetBaseFromNumber(5, 2), "101");
  EXPECT_EQ(GetSymbolFromDigit(11), "B");
  EXPECT_EQ(NullFromQvType("char", 5), QVValue(std::string("     ")));
  EXPECT_EQ(NullFromQvType("MEMO", 5), QVValue(Decimal(0)));
  EXPECT_EQ(NullFromQvType("dtime", 0), QVValue(DateTime()));
  EXPECT_EQ(NullFromTypeCode("D"), QVValue(Date()));
  EXPECT_EQ(NullFromTypeCode("L"), QVValue(Decimal(0)));
  // Numbers are rounded to a whole one, texts keep their blanks, and dates come out as day, month
  // and two-digit year.
  EXPECT_EQ(IAnyToString(Decimal::from_text("3.7")), "4");
  EXPECT_EQ(IAnyToString(std::string(" x ")), " x ");
  EXPECT_EQ(IAnyToString(Date(2024, 3, 9)), "09/03/24");
}

TEST_F(MenuTest, FilesAndTexts) {
  std::string path = ::testing::TempDir() + "qvhelpers_probe.txt";
  // A file left by an earlier run would make the first two checks fail.
  std::remove(path.c_str());
  EXPECT_EQ(QVFileExist(path), 0);
  EXPECT_EQ(QVDeleteFile(path), 0);
  // The unnamed stream closes at the end of this statement, so the file is complete before it is
  // looked for and deleted.
  std::ofstream(path) << "x";
  EXPECT_EQ(QVFileExist(path), 1);
  EXPECT_EQ(QVDeleteFile(path), 1);
  EXPECT_EQ(QVFileExist(path), 0);
  // Inserted text is not searched again; otherwise a replacement that contains the search text
  // would never come to an end. An empty search text changes nothing.
  EXPECT_EQ(StrReplace("a-b-c", "-", "--"), "a--b--c");
  EXPECT_EQ(StrReplace("abc", "", "x"), "abc");
}

TEST_F(MenuTest, SleepOfZeroEndsWithinASecond) {
  auto manual = std::make_shared<ManualClock>(DateTime(Date(2024, 1, 1), 10, 0, 0));
  auto previous = set_clock(manual);
  int events = 0;
  QVApplication::get().process_events = [&] { ++events; };
  Sleep(0);
  // The clock starts at 10:00:00, second 36000, and stands at 36001 afterwards: even a wait of
  // zero runs to the next second, handling events meanwhile.
  EXPECT_EQ(manual->now().seconds_of_day(), 10 * 3600 + 1);
  EXPECT_GT(events, 0);
  // The clock is shared by the process, so the next test must not inherit the manual one.
  set_clock(previous);
}

TEST_F(MenuTest, ReleaseReportQuitsWhenNoFormIsLeft) {
  qvtb_status("Informe listo");
  // Setup released the toolbar, so the status call must have made this one.
  ASSERT_NE(qvtb(), nullptr);
  ReleaseReport();
  EXPECT_TRUE(QVApplication::get().quit_requested);
  // With no form open, ReleaseReport both asks the application to quit and releases the toolbar.
  EXPECT_EQ(qvtb(), nullptr);
}

}  // namespace
}  // namespace brevant
