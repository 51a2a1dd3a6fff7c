// The main menu's tree and choices, the shutdown handler, the form toolbar,
// the report dialog and its page geometry, and the workbook export.
#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/periphery/qvfrmtoolbar.h"
#include "runtime/forms/periphery/qvmainmenu.h"
#include "runtime/forms/periphery/qvreport.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "testing/forms/formdriver.h"
#include "runtime/support/qvmsg.h"
#include "testing/common/unique_name.h"

namespace brevant {
namespace {

namespace fs = std::filesystem;

// Columns are group, kind ("MN" opens a group, "PR" runs a program), member and text. The _MAIN
// row gives the title and the first group. No row opens the group OTRO, so HAYUDA must stay out of
// the tree, and the MMENU row comes last so that cases can reach its node with nodes.back().
std::vector<QVMenuRow> sample_menu() {
  return {
      {"_MAIN", "MN", "PRINCIPAL", "Sistema Brevant"},
      {"PRINCIPAL", "MN", "MSTOCK", "Inventario"},
      {"MSTOCK", "PR", "TPRODUC", "Productos"},
      {"MSTOCK", "MN", "MLISTAS", "Listas"},
      {"MLISTAS", "PR", "WSELMONE", "Monedas"},
      {"PRINCIPAL", "PR", "RVENTAS", "Ventas del día"},
      {"OTRO", "PR", "HAYUDA", "Fuera del árbol"},
      {"PRINCIPAL", "MN", "MMENU", "MENU MANAGER"},
  };
}

// The application object, the language and qvgointerpreter are shared by the whole process, so
// they are set before a case and put back after it. English is fixed because the text of the MMENU
// node depends on the language.
class MainMenu : public ::testing::Test {
 protected:
  MainMenu() {
    QVApplication::get().reset();
    set_qv_msgl("eng");
  }
  ~MainMenu() override {
    QVApplication::get().reset();
    set_qv_msgl("");
    qvgointerpreter = false;
  }
};

// Load keeps the rows' own order, in which a group's row stands before the rows inside it. Rows
// directly under the first group get an empty parent, not "PRINCIPAL", because that group has no
// node.
TEST_F(MainMenu, TreeHoldsReachableRowsParentsFirst) {
  QVMainForm menu;
  menu.Load(sample_menu());
  EXPECT_EQ(menu.title, "Sistema Brevant");
  EXPECT_EQ(menu.first_group, "PRINCIPAL");
  struct Expect { const char* key; const char* parent; int image; int submenu; int depth; };
  // Depth counts the groups down from _MAIN: WSELMONE is in MLISTAS, in MSTOCK, in PRINCIPAL,
  // which makes 4. Groups carry submenu -1 and programs 0.
  const Expect expect[] = {
      {"MSTOCK", "", 6, -1, 2}, {"TPRODUC", "MSTOCK", 0, 0, 3},     {"MLISTAS", "MSTOCK", 6, -1, 3},
      {"WSELMONE", "MLISTAS", 3, 0, 4}, {"RVENTAS", "", 1, 0, 2}, {"MMENU", "", 6, -1, 2},
  };
  // A fatal check, because the loop below indexes expect by the number of nodes and would read
  // past its end if the tree held more.
  ASSERT_EQ(menu.nodes.size(), std::size(expect));
  for (size_t i = 0; i < menu.nodes.size(); ++i) {
    SCOPED_TRACE(expect[i].key);
    EXPECT_EQ(menu.nodes[i].key, expect[i].key);
    EXPECT_EQ(menu.nodes[i].parent, expect[i].parent);
    EXPECT_EQ(menu.nodes[i].image, expect[i].image);
    EXPECT_EQ(menu.nodes[i].submenu, expect[i].submenu);
    EXPECT_EQ(menu.nodes[i].depth, expect[i].depth);
  }
  EXPECT_EQ(menu.nodes.back().text, "MENU MANAGER");
}

// The text of the MMENU node follows the language, whatever its row says. The row's "MENU MANAGER"
// therefore shows for "eng" but not for "spa", "por" or "ita".
TEST_F(MainMenu, MenuManagerTitleByLanguageAndImages) {
  struct Case { const char* lang; const char* text; };
  for (const Case& c : {Case{"spa", "Menu Principal"}, Case{"por", "Menu Principal"}, Case{"ita", "Menu principale"},
                        Case{"eng", "MENU MANAGER"}}) {
    set_qv_msgl(c.lang);
    QVMainForm menu;
    menu.Load(sample_menu());
    EXPECT_EQ(menu.nodes.back().text, c.text) << c.lang;
  }
  struct Img { const char* member; int image, expanded; };
  for (const Img& i : {Img{"MSTOCK", 6, 5}, Img{"HAYUDA", 4, 4}, Img{"PCALC", 2, 2}, Img{"QV_INTEW", 7, 7},
                       Img{"QV_EXPOW", 8, 8}, Img{"XYZ", 8, 8}}) {
    // Both start at -1, which no case expects, so an image that images_of leaves unset fails the
    // check.
    int a = -1, b = -1;
    QVMainForm::images_of(i.member, a, b);
    EXPECT_EQ(a, i.image) << i.member;
    EXPECT_EQ(b, i.expanded) << i.member;
  }
}

TEST_F(MainMenu, TableFileAndLoopingGroups) {
  fs::path file = fs::temp_directory_path() / ("brevant-menu-" + brevant::testing::unique_suffix());
  // The stream is a temporary, closed at the end of this statement, so the rows are on disk before
  // Init reads them. Init gets the name without ".DBM" and finds the file all the same. RAIZ opens
  // A and A opens RAIZ again, which makes the loop.
  std::ofstream(file.string() + ".DBM") << "# menu\n_MAIN\tMN\tRAIZ\tTitulo\nRAIZ\tMN\tA\tUno\nA\tMN\tRAIZ\tVuelta\n";
  QVMainForm menu;
  ASSERT_TRUE(menu.Init("brevant", file.string()));
  EXPECT_EQ(menu.title, "Titulo");
  EXPECT_GE(menu.nodes.size(), 2u);  // a table whose groups loop still ends
  fs::remove(file.string() + ".DBM");
  // The file was removed just above, so the same name now has nothing to load and Init has to
  // report it.
  QVMainForm missing;
  EXPECT_FALSE(missing.Init("brevant", file.string()));
}

TEST_F(MainMenu, ChoosingRunsTheRegisteredScreen) {
  auto op = std::make_shared<RecordingOperator>();
  auto old = set_operator(op);
  int runs = 0;
  // The registry outlives the case: the runner, which refers to `runs`, goes with it.
  struct Unregister {
    ~Unregister() { qv_register_screen("TPRODUC", nullptr); }
  } unregister;
  // The runner takes `runs` by reference and ignores the value it is handed; only the count shows
  // that the choice reached it.
  qv_register_screen("TPRODUC", [&](const QVValue&) { ++runs; });
  QVMainForm menu;
  menu.Load(sample_menu());
  menu.OptionSelected("TPRODUC");
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(op->boxes().empty());
  menu.OptionSelected("../bin/sh");  // no program of that name runs: only registered screens do
  // Fatal, since the next line reads the first box. The earlier successful choice left no box, so
  // the one counted here comes from the unregistered name.
  ASSERT_EQ(op->boxes().size(), 1u);
  EXPECT_NE(op->boxes()[0].find("no está disponible"), std::string::npos);
  set_operator(old);
}

// A form that counts its QueryUnload calls and, when told to, releases itself inside that call as
// a real screen may. The counter is held by reference, so it must be declared before the screens
// that share it.
class Screen : public QVForm {
 public:
  Screen(std::string name, bool releases_itself, int& unloads)
      : QVForm(std::move(name)), self_(releases_itself), unloads_(unloads) {}
  void QueryUnload() override {
    ++unloads_;
    if (self_) ReleaseAll();
  }
 private:
  bool self_;
  int& unloads_;
};

TEST_F(MainMenu, ShutdownClosesScreensOnceAndLeavesToolbars) {
  int unloads = 0;
  Screen a("tproduc", true, unloads), b("tmoneda", false, unloads), bar("Qvtoolbar1", false, unloads);
  QVApplication& app = QVApplication::get();
  // The casts give the braced list one element type; pointers to Screen would otherwise reach open
  // through a list of another type.
  for (QVForm* f : {static_cast<QVForm*>(&a), static_cast<QVForm*>(&b), static_cast<QVForm*>(&bar)}) app.open(*f);
  app.key_bindings["F4"] = "DoPrompt";
  int released = 0;
  // Counts releases however they come about, whether from the form itself or from the shutdown, so
  // a double release of `a` would show as 3.
  app.on_form_released = [&](QVForm&) { ++released; };
  qv_install_shutdown();
  QVDestroyAll();
  // Three forms are open but only `a` and `b` are asked to unload; the one named "Qvtoolbar1" is
  // passed over.
  EXPECT_EQ(unloads, 2);
  EXPECT_EQ(released, 2);  // the one that released itself is not released again
  EXPECT_TRUE(a.released && b.released);
  EXPECT_FALSE(bar.released);
  EXPECT_TRUE(app.event_loop_ended);
  EXPECT_TRUE(app.key_bindings.empty());
  EXPECT_FALSE(qv_shutdown_installed());
  // Cleared by hand so that a handler still installed would be seen setting it again in the second
  // call.
  app.event_loop_ended = false;
  QVDestroyAll();  // removed by its first run
  EXPECT_FALSE(app.event_loop_ended);
}

// With the development pads up, shutdown ends the event loop but neither asks the open screen to
// unload nor releases it.
TEST_F(MainMenu, DevelopmentPadKeepsFormsOpen) {
  QVApplication& app = QVApplication::get();
  for (const char* n : {"A", "B", "C", "D", "QVUTILS"}) app.menubar.define_pad({n, n, true, "", ""});
  // The result depends on what is there: 5 with these five pads, 0 once they are removed, and 1
  // without pads when qvgointerpreter is set.
  EXPECT_EQ(UseInterpreter(), 5);
  int unloads = 0;
  Screen a("tproduc", false, unloads);
  app.open(a);
  qv_install_shutdown();
  QVDestroyAll();
  EXPECT_EQ(unloads, 0);
  EXPECT_FALSE(a.released);
  EXPECT_TRUE(app.event_loop_ended);
  app.menubar.remove_pads();
  EXPECT_EQ(UseInterpreter(), 0);
  qvgointerpreter = true;
  EXPECT_EQ(UseInterpreter(), 1);
}

TEST(FormToolbar, FillingTwiceBySameCallerKeepsOneCopy) {
  QVFrmToolBar bar;
  std::vector<std::string> ran;
  // Registered in lower case and named in upper case by Init below, so the click further down also
  // proves that handler names match in any case.
  qv_register_toolbar_handler("tbhandler", [&](const std::string& a) { ran.push_back(a); });
  bar.Init("TBHANDLER", "tproduc");
  for (int pass = 0; pass < 2; ++pass) {
    // The trailing blank is deliberate: the caller still has to match the "tproduc" given to Init.
    // A mismatch would empty the bar, and a missed repeat would leave six members, not three.
    bar.AddStart("tproduc ");
    bar.Add("nuevo", "new.png", "Nuevo", true, "NEW");
    bar.AddSeparator("sep1");
    bar.Add("borrar", "del.png", "Borrar", true, "DEL");
    bar.AddEnd();
  }
  ASSERT_EQ(bar.members.size(), 3u);
  bar.member("borrar")->Click();
  EXPECT_EQ(ran, std::vector<std::string>{"DEL"});
  bar.AddStart("tmoneda");
  bar.AddEnd();
  EXPECT_TRUE(bar.members.empty());  // another caller starts from an empty bar
  bar.Add("x", "", "", true, "X");
  EXPECT_EQ(bar.members.size(), 1u);
  // No handler is registered under this name, so run_handler must answer false and not fail in
  // some other way.
  bar.qv_tbar_hndlr = "nohandler";
  EXPECT_FALSE(bar.run_handler("X"));
}

TEST(FormToolbar, ClearOtherToolBarsHidesTheFirstOfAnotherName) {
  QVFrmToolBar mine, namesake, first, second;
  mine.Name = "tbProductos";
  namesake.Name = "tbProductos";  // the same name: not another toolbar
  first.Name = "tbClientes";
  second.Name = "tbMonedas";
  // Init comes after the names are set; from here all four bars are candidates, in this order,
  // when one of them clears the others.
  for (QVFrmToolBar* b : {&mine, &namesake, &first, &second}) b->Init("h", "p");
  int redrawn = 0;
  first.on_changed = [&] { ++redrawn; };
  mine.ClearOtherToolBars();
  EXPECT_TRUE(mine.Visible);
  EXPECT_TRUE(namesake.Visible);
  EXPECT_FALSE(first.Visible);
  EXPECT_TRUE(second.Visible);  // only the first is hidden
  EXPECT_EQ(redrawn, 1);
  // Hiding another bar must leave this one's freeze count where it was, or its own redrawing would
  // stay held back.
  EXPECT_EQ(mine.freeze, 0);
  mine.ClearOtherToolBars();  // a hidden one is still the first
  EXPECT_TRUE(second.Visible);
}

TEST(FormToolbar, HoverRaisesSinksAndFlattens) {
  QVFrmToolBar bar;
  bar.AddStart("t");
  bar.Add("a", "", "", true, "A");
  bar.Add("b", "", "", true, "B");
  bar.AddEnd();
  qvtoolbutton& a = *bar.member("a");
  qvtoolbutton& b = *bar.member("b");
  const qvtoolbutton* under = nullptr;
  // Stands in for the real pointer: a button is under it when `under` points to it. The lambda
  // refers to a local of this case while qv_ismouseout() outlives it, which is why the last line
  // takes it away again.
  qv_ismouseout().pointer_over = [&](const qvtoolbutton& x) { return &x == under; };
  under = &a;
  a.MouseMove(0);
  EXPECT_EQ(a.SpecialEffect, qvtoolbutton::raised);
  under = &b;
  b.MouseMove(0);  // straight onto the next: the first flattens at once
  EXPECT_EQ(a.SpecialEffect, qvtoolbutton::flat);
  EXPECT_EQ(b.SpecialEffect, qvtoolbutton::raised);
  b.MouseDown(1);
  EXPECT_EQ(b.SpecialEffect, qvtoolbutton::sunken);
  // A move with 1 leaves the pressed button sunken; the move with 0 that follows raises it again.
  b.MouseMove(1);
  EXPECT_EQ(b.SpecialEffect, qvtoolbutton::sunken);
  b.MouseMove(0);
  EXPECT_EQ(b.SpecialEffect, qvtoolbutton::raised);
  qv_ismouseout().Timer();
  EXPECT_EQ(b.SpecialEffect, qvtoolbutton::raised);  // still under the pointer
  under = nullptr;
  // The timer is what notices that the pointer has left without entering another button. It
  // flattens the button and then switches itself off, as nothing is left to watch.
  qv_ismouseout().Timer();
  EXPECT_EQ(b.SpecialEffect, qvtoolbutton::flat);
  EXPECT_FALSE(qv_ismouseout().Enabled);
  qv_ismouseout().pointer_over = nullptr;
}

// Counts how often the report body runs. With `ask` off, the base Ask prints at once; with it on,
// two questions are put and the dialog waits. The answers are members because each question keeps
// a pointer to its variable.
class CountingReport : public CQVReport {
 public:
  bool ask = false;
  int bodies = 0;
  std::string salida = "N", desde;
  void Ask() override {
    if (!ask) return CQVReport::Ask();
    AddAsk("Desde", desde, "@! XXXX");
    AddAskCombo("Salida", salida, "Sí;S;No;N");
    EndAsk();
  }
  void Layout() override { ++bodies; }
};

TEST(Report, WithoutQuestionsRunsAtOnceWithQuestionsWaitsForOk) {
  CountingReport plain;
  plain.Activate();
  EXPECT_EQ(plain.bodies, 1);
  EXPECT_FALSE(plain.usercancel);

  struct Case { const char* how; int bodies; bool cancel; };
  // OK is the single way out that prints. Cancel and closing the window both leave the body unrun
  // and usercancel set.
  for (const Case& c : {Case{"ok", 1, false}, Case{"cancel", 0, true}, Case{"close", 0, true}}) {
    CountingReport r;
    r.ask = true;
    r.Activate();
    EXPECT_TRUE(r.shown);
    ASSERT_EQ(r.asks.size(), 2u);
    // The two kinds of question share one counter, so the combo is number 2 although it is the
    // first combo, and it stands at 20 * 2 = 40.
    EXPECT_EQ(r.asks[0].input_name, "qv_tb1");
    EXPECT_EQ(r.asks[1].input_name, "qv_cb2");
    EXPECT_EQ(r.asks[1].top, 40);
    // Both numbers count from 1: the second question, its first item "Sí", whose value is "S".
    r.choose(2, 1);
    EXPECT_EQ(r.salida, "S");
    std::string how = c.how;
    if (how == "ok") r.OkClick();
    else if (how == "cancel") r.CancelClick();
    else r.QueryUnload();
    EXPECT_EQ(r.bodies, c.bodies) << how;
    EXPECT_EQ(r.usercancel, c.cancel) << how;
    r.Activate();  // only the first activation asks
    EXPECT_EQ(r.bodies, c.bodies);
  }
}

TEST(Report, PicturesAndRanges) {
  struct Pic { const char* pic; const char* format; const char* mask; };
  for (const Pic& p : {Pic{"@! XXXX", "@!", "XXXX"}, Pic{"@!", "@!", ""}, Pic{"99/99/99", "", "99/99/99"}}) {
    // Filled with "?" so that a part the picture lacks must be cleared by SplitPic, not just left
    // alone.
    std::string mask = "?", format = "?";
    CQVReport::SplitPic(p.pic, mask, format);
    EXPECT_EQ(format, p.format) << p.pic;
    EXPECT_EQ(mask, p.mask) << p.pic;
  }
  std::vector<std::string> d, v;
  CQVReport::ParseRange("Sí;S;No;N", d, v);
  EXPECT_EQ(d, (std::vector<std::string>{"Sí", "No"}));
  EXPECT_EQ(v, (std::vector<std::string>{"S", "N"}));
  CQVReport::ParseRange("Por fecha;F", d, v);  // a blank splits the description
  EXPECT_EQ(d, (std::vector<std::string>{"Por", "F"}));
  EXPECT_EQ(v, (std::vector<std::string>{"fecha"}));
}

// A text box's picture on what is typed: each place takes only its kind of
// character, capitals and literals are put in, the mask bounds the length;
// the value kept loses the literals with "R" and its blanks with "T".
TEST(Report, TheTextBoxKeepsToItsPicture) {
  struct Case {
    const char* picture;
    const char* typed;
    std::optional<std::string> shown;
    const char* kept;  // the variable's value from the shown text
  } cases[] = {
      {"XXXX", "a1-z", "a1-z", "a1-z"},
      {"XXXX", "abcde", std::nullopt, ""},             // longer than the mask
      {"9999", "12a", std::nullopt, ""},               // a letter on a digit's place
      {"9999", "-1", std::nullopt, ""},                // a sign is no digit
      {"###", " -1", " -1", " -1"},                    // blanks and signs on "#"
      {"AAA", "ñu", "ñu", "ñu"},                       // accented letters are letters
      {"AAA", "a1", std::nullopt, ""},
      {"NNN", "a1", "a1", "a1"},
      {"NNN", "a.", std::nullopt, ""},
      {"!XX", "abc", "Abc", "Abc"},                    // "!" capitals its own place only
      {"@! XXX", "ábc", "ÁBC", "ÁBC"},                 // the format capitals all
      {"@!", "cualquier largo", "CUALQUIER LARGO", "CUALQUIER LARGO"},
      {"Y", "s", std::nullopt, ""},
      {"Y", "n", "N", "N"},
      {"L", "t", "T", "T"},
      {"99/99/9999", "01022024", "01/02/2024", "01/02/2024"},  // literals put in
      {"99/99/9999", "01/02", "01/02", "01/02"},               // or typed
      {"99/99/9999", "01-02", std::nullopt, ""},
      {"@R 99-999", "12345", "12-345", "12345"},               // literals not kept
      {"@A", "abc", "abc", "abc"},
      {"@A", "ab c", std::nullopt, ""},                         // letters only
      {"@T XXXXX", " ab ", " ab ", "ab"},
      {"@RT (999) 999", "1234", "(123) 4", "1234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " <- " + c.typed);
    CountingReport r;
    std::string variable;
    r.AddAsk("Campo", variable, c.picture);
    const QVAsk& a = r.asks.back();
    std::optional<std::string> shown = CQVReport::TypedText(a, c.typed);
    EXPECT_EQ(shown, c.shown);
    // Refused text has no shown form, so there is nothing to keep or to show again.
    if (!shown) continue;
    EXPECT_EQ(CQVReport::TypedText(a, *shown), shown);  // what it shows it takes again
    EXPECT_EQ(CQVReport::KeptValue(a, *shown), c.kept);
    // Pictures with "T" are left out because the trimmed blanks cannot come back: " ab " is kept
    // as "ab", and that shows as "ab".
    if (std::string(c.picture).find('T') == std::string::npos) {
      EXPECT_EQ(CQVReport::ShownText(a, c.kept), *shown);
    }
  }
}

// Field exits are confirmed unless the dialog's Init switched that off;
// then a text box typed to its mask's length moves on.
TEST(Report, InitWithoutConfirmationMovesOnFromAFullBox) {
  struct Case {
    bool init, called;
    const char* shown;
    bool moves_on;
  } cases[] = {
      {false, false, "AB12", false},  // not called: exits confirmed
      {false, true, "AB12", false},
      {true, true, "AB12", true},
      {true, true, "AB1", false},     // not full yet
      {true, true, "ÁÉÍÓ", true},     // characters, not bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.init) + std::to_string(c.called) + c.shown);
    CountingReport r;
    if (c.called) r.Init(c.init);
    // Holds for the uncalled row too: its init is false, and exits are confirmed by default.
    EXPECT_EQ(r.qv_confirm_exits, !c.init);
    std::string desde, libre;
    r.AddAsk("Desde", desde, "@! XXXX");
    r.AddAsk("Libre", libre, "@!");
    // Only the mask counts towards the length: "@! XXXX" gives 4, the format "@!" nothing.
    EXPECT_EQ(r.asks[0].qvlength, 4);
    EXPECT_EQ(r.MovesOn(r.asks[0], c.shown), c.moves_on);
    EXPECT_FALSE(r.MovesOn(r.asks[1], c.shown));  // no mask: never full
  }
}

TEST(Report, PageGeometry) {
  struct Case { int code; long wt, lt; double w, h; };
  // Codes 9 and 1 are in the paper table, so the zero twips do not matter. 256 and 999 are not, so
  // the size comes from the twips: 14400 / 1440 * 72 = 720 points.
  for (const Case& c : {Case{9, 0, 0, 595, 842}, Case{1, 0, 0, 612, 792}, Case{256, 14400, 7200, 720, 360},
                        Case{999, 1440, 2880, 72, 144}}) {
    double w = 0, h = 0;
    QVRptPage::getPaperSize(c.code, w, h, c.wt, c.lt);
    EXPECT_EQ(w, c.w) << c.code;
    EXPECT_EQ(h, c.h) << c.code;
  }
  QVRptPage page;
  long x = 1440, y = 1440;  // twips as report units
  // On the way in x and y are units per inch, on the way out the page's size in those units: 72 /
  // 1440 = 0.05 points a unit, and 595 / 0.05 = 11900.
  page.setup(9, 0, 0, x, y);
  EXPECT_EQ(x, 11900);
  EXPECT_EQ(y, 16840);
  long l = 0, t = 0, r = 1440, b = 1440;
  page.translate(l, t, r, b);
  EXPECT_EQ(t, 842);  // report y 0 is the top of the page
  EXPECT_EQ(r, 72);
  EXPECT_EQ(b, 770);
  EXPECT_EQ(PDFLibTypefromExt("logo.JPG"), "jpeg");
  EXPECT_EQ(PDFLibTypefromExt("a.b.png"), "");  // the part after the first dot
  EXPECT_EQ(PDFLibTypefromExt("scan.tif"), "tiff");
}

}  // namespace
}  // namespace brevant
