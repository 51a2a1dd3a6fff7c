// Files, temporary files, programs and printing.
#include "library/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "testing/library/test_runtime_dir.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvform.h"
#include "testing/common/unique_name.h"
#include "testing/forms/formdriver.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvshell.h"

namespace brevant::xkernel {
namespace {

namespace fs = std::filesystem;

class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("brevant-files-" + brevant::testing::unique_suffix());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(Folder, WholeFilesAreWrittenAndReadBackUnchanged) {
  std::string bytes("line 1\r\nlínea 2\0end", 20);
  EXPECT_EQ(WriteFileFromString(at("a.txt"), bytes), 20);
  EXPECT_EQ(ReadStringfromFile(at("a.txt")), bytes);
  EXPECT_EQ(WriteFileFromString(at("a.txt"), "x"), 1);  // replaced, not appended
  EXPECT_EQ(ReadStringfromFile(at("a.txt")), "x");
  // The missing folders are not created on the way, so nothing can be written.
  EXPECT_EQ(WriteFileFromString(at("missing/dir/b.txt"), "x"), 0);
  // An unreadable file and an empty one both read as "", so a caller that must tell them apart has
  // to look at the file itself.
  EXPECT_EQ(ReadStringfromFile(at("missing.txt")), "");
}

// The answer runs the other way from xrename's: here 0 is success and 1 a failure, whether the
// source is missing or the target's folder is.
TEST_F(Folder, CopyGivesOneOnAnyError) {
  WriteFileFromString(at("s.txt"), "abc");
  EXPECT_EQ(copyfile(at("s.txt"), at("t.txt")), 0);
  EXPECT_EQ(ReadStringfromFile(at("t.txt")), "abc");
  EXPECT_EQ(copyfile(at("none.txt"), at("u.txt")), 1);
  EXPECT_EQ(copyfile(at("s.txt"), at("no/such/u.txt")), 1);
}

TEST_F(Folder, RenameToBakSucceedsOnlyWhenItRenamed) {
  WriteFileFromString(at("datos.dbf"), "new");
  // The extension is replaced, not added to: datos.dbf becomes datos.bak, not datos.dbf.bak.
  EXPECT_EQ(xrename(at("datos.dbf")), 1);
  EXPECT_FALSE(fs::exists(at("datos.dbf")));
  EXPECT_EQ(ReadStringfromFile(at("datos.bak")), "new");
  // A .bak already there stays untouched and the source keeps its name.
  WriteFileFromString(at("datos.dbf"), "newer");
  // datos.bak is still there from the first rename, so this one is refused and both files keep
  // their contents.
  EXPECT_EQ(xrename(at("datos.dbf")), 0);
  EXPECT_EQ(ReadStringfromFile(at("datos.bak")), "new");
  EXPECT_EQ(ReadStringfromFile(at("datos.dbf")), "newer");
  EXPECT_EQ(xrename(at("absent.dbf")), 0);
}

TEST_F(Folder, ChkParmsWantsAnExistingLowerCaseRtfAndCompletesTheFolder) {
  WriteFileFromString(at("carta.rtf"), "{\\rtf1}");
  WriteFileFromString(at("carta.RTF"), "{\\rtf1}");
  fs::path before = fs::current_path();
  // A bare name is completed with the current folder, so the process moves into the fixture's
  // folder for the calls and has to leave it before TearDown removes it.
  fs::current_path(dir_);
  std::string name = "carta.rtf";
  EXPECT_TRUE(ChkParms(name));
  EXPECT_EQ(name, at("carta.rtf"));
  // Each name fails on its own ground: carta.RTF exists but its ending is in capitals, otra.rtf
  // has the right ending but no file, and carta.txt has another ending.
  std::string upper = "carta.RTF", missing = "otra.rtf", other = at("carta.txt");
  EXPECT_FALSE(ChkParms(upper));
  EXPECT_FALSE(ChkParms(missing));
  EXPECT_FALSE(ChkParms(other));
  fs::current_path(before);
}

TEST_F(Folder, AdirListsMatchingVisibleFilesByName) {
  // Written in the order b, a, so that the sorted result cannot come from the order of creation.
  WriteFileFromString(at("b.txt"), "12345");
  WriteFileFromString(at("a.txt"), "1");
  WriteFileFromString(at(".hidden.txt"), "1");
  WriteFileFromString(at("c.dbf"), "1");
  // A folder whose name matches the pattern, to show that the match alone is not enough to be
  // listed.
  fs::create_directory(at("d.txt"));
  // The array starts with a single row while two files match; reading row 2 below depends on xadir
  // making room for it.
  ArrayRef rows = xarray(1, 4);
  EXPECT_EQ(xadir(at("*.txt"), rows), 2);
  EXPECT_EQ(rows->get(1, 1), Value("a.txt"));
  EXPECT_EQ(rows->get(2, 1), Value("b.txt"));
  EXPECT_EQ(rows->get(2, 2), Value(5));
  EXPECT_TRUE(rows->get(2, 3).is_date());
  EXPECT_EQ(rows->get(2, 4).text().size(), 8u);  // hh:mm:ss
}

// Both kinds of slash end the folder part, and just the last "." of the file name starts the
// extension: "/opt/a.b/prog.v2.bin" loses "/opt/a.b/" and ".bin" and gives "prog.v2". A name with
// neither comes back as it is.
TEST(ProgramName, IsTheFileNameWithoutFolderAndExtensionInLowerCase) {
  struct Case {
    const char *path, *name;
  } cases[] = {{"C:\\Apps\\Ventas.EXE", "ventas"}, {"/usr/bin/Brevant", "brevant"},
               {"/opt/a.b/prog.v2.bin", "prog.v2"}, {"sinruta", "sinruta"}};
  for (const Case& c : cases) EXPECT_EQ(program_name_of(c.path), c.name) << c.path;
  EXPECT_EQ(getprogramname(), "library_tests");
}

TEST(TempFiles, AreCreatedPrivatelyInOrderAndCleanedOnlyWhenTheyAreOurs) {
  PrivateRuntimeDir runtime;
  std::string dir = getTempDir();
  ASSERT_EQ(dir, runtime.temp_dir());
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  // The mask leaves out the file type bits of st_mode, so that the permissions alone are compared.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  std::string first = getTempFile("txt");
  EXPECT_EQ(first, dir + "library_tests-temp-001.txt");
  EXPECT_TRUE(fs::is_regular_file(first));  // created, not just named
  // Another program's file, a file that is not a temporary one of ours: kept.
  WriteFileFromString(dir + "otro-temp-001.txt", "x");
  WriteFileFromString(dir + "library_tests-notes.txt", "x");
  // Each call cleans before it creates, so a second getTempFile takes away the file the first one
  // gave. Code that needs two files at once must get them from create_private_file.
  std::string again = getTempFile("txt");
  EXPECT_EQ(again, first);  // 001 was cleaned first and is free again
  // Cleaning goes by the beginning of the name and not by the extension: asking for a .csv removes
  // the .txt as well.
  std::string second_kind = getTempFile("csv");
  EXPECT_EQ(second_kind, dir + "library_tests-temp-001.csv");  // cleaning removed the .txt
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(fs::exists(dir + "otro-temp-001.txt"));
  EXPECT_TRUE(fs::exists(dir + "library_tests-notes.txt"));
  cleanTempFiles();
  EXPECT_FALSE(fs::exists(second_kind));
  // cleanTempFiles leaves these two alone by design, so the test removes them itself.
  fs::remove(dir + "otro-temp-001.txt");
  fs::remove(dir + "library_tests-notes.txt");
}

TEST(TempFiles, AFolderOpenToOthersIsNotUsed) {
  fs::path run = fs::temp_directory_path() / ("brevant-run-" + brevant::testing::unique_suffix());
  fs::create_directories(run / "brevant");
  // Mode 0777 on a folder the user does own: ownership alone does not make it usable.
  fs::permissions(run / "brevant", fs::perms::all);
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  // A copy is kept because the pointer from getenv may no longer hold the old value once setenv
  // has changed the variable.
  std::string saved = old ? old : "";
  setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  std::string dir = getTempDir();
  EXPECT_NE(dir, (run / "brevant").string() + "/");
  EXPECT_FALSE(dir.empty());  // the fallback folder
  if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
  fs::remove_all(run);
}

// The usual folder in the shared temporary folder planted by someone else
// (open to others, a link, a file) is never used: a new private folder is
// made beside it, the status line says why, and temporary files work.
TEST(TempFiles, APlantedFolderGivesANewPrivateOneAndSaysWhy) {
  const char* old_run = std::getenv("XDG_RUNTIME_DIR");
  const char* old_tmp = std::getenv("TMPDIR");
  std::string saved_run = old_run ? old_run : "", saved_tmp = old_tmp ? old_tmp : "";
  // Without this variable getTempDir turns to the shared temporary folder, the one the cases plant
  // something in.
  unsetenv("XDG_RUNTIME_DIR");
  auto op = std::make_shared<RecordingOperator>();
  auto previous = set_operator(op);
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> plant;
    const char* reason;
  };
  const Case cases[] = {
      {"open to others", [](const fs::path& p) { fs::create_directory(p); ::chmod(p.c_str(), 0777); },
       "otros usuarios pueden escribir en ella"},
      {"a link", [](const fs::path& p) { fs::create_directory_symlink("/", p); }, "es un enlace"},
      {"a file", [](const fs::path& p) { WriteFileFromString(p.string(), "x"); }, "no es una carpeta"},
  };
  int n = 0;
  // Read once before TMPDIR changes. Asked for inside the loop, it would give the previous case's
  // folder, which has been deleted by then.
  const fs::path base = fs::temp_directory_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path tmp = base / ("brevant-plant-" + brevant::testing::unique_suffix() + "-" +
                                                std::to_string(n++));
    fs::create_directories(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);
    // The name getTempDir tries first, built here the same way from the effective user id, so that
    // the planted entry stands exactly in its place.
    fs::path usual = tmp / ("brevant-" + std::to_string(::geteuid()));
    c.plant(usual);
    // Emptied for each case, so the count of one message below belongs to this case alone.
    op->shown.clear();
    std::string dir = getTempDir();
    // rfind with position 0 looks at the start only, which makes it a test for a prefix: the new
    // folder is the usual name plus "-" and a suffix.
    ASSERT_EQ(dir.rfind(usual.string() + "-", 0), 0u) << dir;
    struct stat st {};
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(op->shown.size(), 1u);
    EXPECT_NE(op->shown[0].text.find(usual.string()), std::string::npos);
    EXPECT_NE(op->shown[0].text.find(c.reason), std::string::npos) << op->shown[0].text;
    // The message names the folder without the final "/" that getTempDir adds, so that character
    // is cut off before searching.
    EXPECT_NE(op->shown[0].text.find(dir.substr(0, dir.size() - 1)), std::string::npos);
    std::string file = getTempFile("txt");
    EXPECT_EQ(file.rfind(dir, 0), 0u) << file;
    // The same folder for the rest of the run, said once.
    EXPECT_EQ(getTempDir(), dir);
    EXPECT_EQ(op->shown.size(), 1u);
    // For the planted link this removes the link itself, not the root folder it points to.
    fs::remove(usual);
    fs::remove_all(tmp);
  }
  set_operator(previous);
  // The variable was unset above, so one that did not exist before needs nothing here; TMPDIR was
  // set by the loop and must be unset in that case.
  if (old_run) setenv("XDG_RUNTIME_DIR", saved_run.c_str(), 1);
  if (old_tmp) setenv("TMPDIR", saved_tmp.c_str(), 1); else unsetenv("TMPDIR");
}

// A link planted at a file's name is replaced by the file; what it pointed
// to stays as it was.
TEST_F(Folder, AWrittenFileReplacesALinkAtItsName) {
  WriteFileFromString(at("victim"), "original");
  fs::create_symlink(at("victim"), at("out.txt"));
  EXPECT_EQ(WriteFileFromString(at("out.txt"), "nuevo"), 5);
  // Writing through the link would have put "nuevo" here.
  EXPECT_EQ(ReadStringfromFile(at("victim")), "original");
  EXPECT_FALSE(fs::is_symlink(at("out.txt")));
  EXPECT_EQ(ReadStringfromFile(at("out.txt")), "nuevo");
}

TEST(RunningProgram, VersionDateAndDirectoryRow) {
  EXPECT_FALSE(xGetVersion().empty());
  // 10 characters of date, a blank and 8 of time make 19; a program file that was not found would
  // give 0.
  EXPECT_EQ(xGetExeDate().size(), 19u);  // dd/mm/yyyy hh:mm:ss
  ArrayRef row = xdir();
  EXPECT_EQ(row->rows, 1);
  EXPECT_EQ(row->columns, 5);
  EXPECT_EQ(row->get(1, 1), Value("library_tests"));
  EXPECT_GT(row->get(1, 2).number(), Decimal(0));
}

TEST(RunningProgram, RegionalSeparatorsFallBackWhenTheLocaleHasNone) {
  std::string dec, thou;
  // The C locale defines no monetary separators, so both fallbacks come into play. LC_ALL outranks
  // the other locale variables, whatever the machine has set.
  setenv("LC_ALL", "C", 1);
  regionalSettings(dec, thou);
  unsetenv("LC_ALL");
  EXPECT_EQ(dec, ",");
  EXPECT_EQ(thou, ".");
}

TEST_F(Folder, ShellOpenPassesOnDocumentsOnly) {
  WriteFileFromString(at("script.sh"), "echo hi\n");
  // Neither the name nor an extension gives this one away, just its first line.
  WriteFileFromString(at("noext"), "#!/bin/sh\necho hi\n");
  WriteFileFromString(at("app.desktop"), "[Desktop Entry]\nExec=sh\n");
  WriteFileFromString(at("run.txt"), "text");
  // An ordinary document name with plain text inside, refused for the owner's execute bit alone.
  // The add option keeps the permissions the file already has.
  fs::permissions(at("run.txt"), fs::perms::owner_exec, fs::perm_options::add);
  for (const char* f : {"script.sh", "noext", "app.desktop", "run.txt", "missing.pdf"})
    EXPECT_EQ(xShellOpen(at(f)), 0) << f;
  EXPECT_EQ(xShellOpen(dir_.string()), 0);  // a folder
}

// A name beginning with "-" reaches the desktop's opener as a file of the
// current folder, from every helper that opens one, never as an option of
// the opener's own ("--help" would have it print its usage and answer 0,
// for a file it never opened); one that is not there opens nothing and is
// answered as a failure. The fake opener writes down what it was given.
TEST_F(Folder, ANameBeginningWithADashReachesTheOpenerAsAFile) {
  const fs::path bin = dir_ / "bin", log = dir_ / "opener.log", docs = dir_ / "docs";
  fs::create_directories(bin);
  fs::create_directories(docs);
  // The fake opener appends its arguments, each followed by "|", and then a line end, so a start
  // with "./-e" leaves the line "./-e|" and split or extra arguments would show.
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s|' \"$@\" >> '" << log.string() << "'\necho >> '"
                                  << log.string() << "'\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const char* was_path = std::getenv("PATH");
  const std::string path = was_path ? was_path : "/usr/bin:/bin";
  // The fake's folder goes in front, so it is found before any real xdg-open, and the rest of PATH
  // stays available.
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  const fs::path was_cwd = fs::current_path();
  fs::current_path(docs);
  for (const char* name : {"-e", "--help"}) std::ofstream(name) << "texto";
  struct Case {
    const char* what;
    const char* name;
    std::function<int(const std::string&)> open;
    int answer;       // what the helper answers (-1: it answers nothing)
    bool opened;      // the opener was started on it
  };
  // The answers differ between helpers: Shell gives 0 for success and 1 for failure, xShellOpen 1
  // for success and 0 for failure.
  const Case cases[] = {
      {"Shell", "-e", [](const std::string& f) { return brevant::Shell(f); }, 0, true},
      {"Shell", "--help", [](const std::string& f) { return brevant::Shell(f); }, 0, true},
      {"OpenDocument", "-e", [](const std::string& f) { brevant::OpenDocument(f); return -1; }, -1, true},
      {"OpenDocument", "--help", [](const std::string& f) { brevant::OpenDocument(f); return -1; }, -1, true},
      {"ExploreFolder", "-e", [](const std::string& f) { brevant::ExploreFolder(f); return -1; }, -1, true},
      {"ExploreFolder", "--help", [](const std::string& f) { brevant::ExploreFolder(f); return -1; }, -1, true},
      {"xShellOpen", "-e", [](const std::string& f) { return xShellOpen(f); }, 1, true},
      {"xShellOpen", "--help", [](const std::string& f) { return xShellOpen(f); }, 1, true},
      // Not there: nothing is opened, and the helpers that answer say so.
      {"Shell, not there", "--manual", [](const std::string& f) { return brevant::Shell(f); }, 1, false},
      {"xShellOpen, not there", "--manual", [](const std::string& f) { return xShellOpen(f); }, 0, false},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.name);
    EXPECT_EQ(c.open(c.name), c.answer);
    // The "./" is what keeps the name from being read as an option. Cases that open nothing add no
    // line, so an unwanted start makes the lists differ.
    if (c.opened) expected.push_back(std::string("./") + c.name + "|");
  }
  fs::current_path(was_cwd);
  setenv("PATH", path.c_str(), 1);
  // The opener runs detached: its lines are waited for (a bounded wait).
  std::vector<std::string> got;
  // At most 500 rounds of 10 ms, about 5 seconds, ending as soon as enough lines are there. The
  // log is read from the start each round, and one that does not exist yet just gives no lines.
  for (int i = 0; i < 500; ++i) {
    got.clear();
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) got.push_back(line);
    if (got.size() >= expected.size()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Detached openers may finish in any order, so both lists are sorted. Repeated lines stay: eight
  // starts give "./--help|" four times and then "./-e|" four times.
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
  for (const std::string& line : got) EXPECT_NE(line[0], '-') << line;
}

TEST(Programs, RunWithAnArgumentVectorThatNoShellReads) {
  fs::path marker = fs::temp_directory_path() / ("brevant-marker-" + brevant::testing::unique_suffix());
  // The argument is one argument to echo, not a command line.
  EXPECT_EQ(xrun({"sh", "-c", "exit 3"}), 3);
  // A shell would end the echo at the ";" and run touch, creating the marker; as one argument the
  // text is merely printed.
  EXPECT_EQ(xrun({"echo", "; touch " + marker.string()}), 0);
  EXPECT_FALSE(fs::exists(marker));
  // -1 stands apart from a program's own exit status, such as the 3 above. An empty vector has no
  // program to start and gives the same.
  EXPECT_EQ(xrun({"no-such-program-here"}), -1);
  EXPECT_EQ(xrun({}), -1);
}

TEST(Popups, RunTheBuilderRegisteredUnderTheName) {
  int shown = 0;
  register_popup("Ventas", [&] { ++shown; });
  EXPECT_TRUE(xPopUp("  ventas "));
  EXPECT_FALSE(xPopUp("../ventas"));
  EXPECT_FALSE(xPopUp("otro"));
  EXPECT_EQ(shown, 1);
}

TEST(Printing, JobsGoToLpAsArgumentVectorsAndTheChoiceCanBeCancelled) {
  PrivateRuntimeDir runtime;
  std::vector<std::vector<std::string>> jobs;
  std::vector<std::string> texts;
  // The spool file is read inside the runner because it is gone once lpr or xxprint returns.
  auto old_runner = set_print_runner([&](const std::vector<std::string>& argv) {
    jobs.push_back(argv);
    texts.push_back(ReadStringfromFile(argv.back()));
    return 0;
  });
  EXPECT_TRUE(lpr("\x1b@raw"));
  std::optional<std::string> choice = "Oficina 2";
  // The chooser captures the variable by reference, so the reset further down turns the next
  // answer into a refusal without installing another chooser.
  auto old_chooser = set_printer_chooser([&] { return choice; });
  EXPECT_TRUE(xxprint("hola"));
  choice.reset();
  EXPECT_FALSE(xxprint("nada"));
  set_print_runner(old_runner);
  set_printer_chooser(old_chooser);

  // Three calls but two jobs: the refused one never reaches the runner.
  ASSERT_EQ(jobs.size(), 2u);
  // The last argument is the spool file's name, which is left out of the comparison. The "--"
  // before it ends lp's options.
  EXPECT_EQ(std::vector<std::string>(jobs[0].begin(), jobs[0].end() - 1),
            (std::vector<std::string>{"lp", "-s", "-o", "raw", "--"}));
  EXPECT_EQ(texts[0], "\x1b@raw");
  // "Oficina 2" stays one argument in spite of its blank, with no quoting.
  EXPECT_EQ(std::vector<std::string>(jobs[1].begin(), jobs[1].end() - 1),
            (std::vector<std::string>{"lp", "-s", "-d", "Oficina 2", "--"}));
  EXPECT_EQ(texts[1], "\r\nhola");
  EXPECT_FALSE(fs::exists(jobs[0].back()));  // the spool file is removed
}

TEST(Printing, AnInstalledTextPrinterTakesTheListingInsteadOfLp) {
  int spooled = 0;
  // The comma expression counts the call and then answers 0, the status of a job that went well.
  auto runner = set_print_runner([&](const std::vector<std::string>&) { return ++spooled, 0; });
  std::vector<std::string> printed;
  bool accept = true;
  auto old = set_text_printer([&](const std::string& t) {
    printed.push_back(t);
    return accept;
  });
  EXPECT_TRUE(xxprint("uno"));
  accept = false;
  // The printer's refusal is the final answer: xxprint does not go on to lp, as the zero count of
  // spooled jobs confirms. The text was still handed over, so it appears in the list.
  EXPECT_FALSE(xxprint("dos"));
  set_text_printer(old);
  set_print_runner(runner);
  EXPECT_EQ(printed, (std::vector<std::string>{"\r\nuno", "\r\ndos"}));
  EXPECT_EQ(spooled, 0);
}

TEST(Printing, OutputFileNamesTheDocumentAndItsFormat) {
  struct Case {
    const char *name, *format, *doc;
    int number;
  } cases[] = {{"", "", "dummy", 0}, {"carta", "rtf", "carta", 1}, {"x", "QVR", "x", 0}, {"x", "RTFX", "x", 1}};
  // The report's print object is handed the name, then the format, on the
  // report's device handle.
  struct Recorder : QVPrintObject {
    std::vector<std::string> calls;
    // Both methods write to one list, so the comparison checks the order of the calls as well as
    // their values.
    int QvSetDocName(long hdc, const std::string& name) override {
      calls.push_back("name " + std::to_string(hdc) + " " + name);
      return 1;
    }
    int QvSetDocFormat(long hdc, int format) override {
      calls.push_back("format " + std::to_string(hdc) + " " + std::to_string(format));
      return 1;
    }
  };
  for (const Case& c : cases) {
    // Without a print object the name and number are simply returned; the second call must return
    // the same and pass them on too.
    OutputDocument d = outputfile(c.name, c.format);
    EXPECT_EQ(d.name, c.doc);
    EXPECT_EQ(d.format, c.number) << c.format;
    Recorder printer;
    OutputDocument handed = outputfile(c.name, c.format, &printer, 7);
    EXPECT_EQ(handed.name, c.doc);
    EXPECT_EQ(printer.calls, (std::vector<std::string>{"name 7 " + std::string(c.doc),
                                                       "format 7 " + std::to_string(c.number)}))
        << c.format;
  }
}

TEST(OpenForms, FindFormByTagGivesTheFirstOpenFormWhoseTagBeginsWithTheText) {
  QVApplication& app = QVApplication::get();
  // The application is a single object shared by the tests, so forms left open by another one are
  // cleared first.
  app.reset();
  QVForm untagged("untagged"), ventas("ventas"), ventas2("ventas2"), gone("gone");
  ventas.Tag = "VENTAS";
  ventas2.Tag = "VENTAS2";
  gone.Tag = "COMPRAS";
  for (QVForm* f : {&untagged, &gone, &ventas, &ventas2}) app.open(*f);
  // The form object still exists with its Tag, but it is no longer among the open ones, which is
  // why "COMPRAS" finds nothing.
  app.release(gone);
  struct Case {
    const char* tag;
    QVForm* form;
  } cases[] = {{"", &untagged},       {"VENTAS", &ventas}, {"VENTAS2", &ventas2}, {"VEN", &ventas},
               {"ventas", nullptr},   {"VENTAS22", nullptr}, {"COMPRAS", nullptr}, {"X", nullptr}};
  // The text must be a beginning of the Tag, not the reverse: "VEN" fits both VENTAS and VENTAS2
  // and gives the one opened first, while "VENTAS22" is longer than either and gives null.
  for (const Case& c : cases) EXPECT_EQ(findFormByTag(c.tag), c.form) << "'" << c.tag << "'";
  // Done while the forms still exist, as they are locals of this test. With none open even the
  // empty text has nothing to match.
  app.reset();
  EXPECT_EQ(findFormByTag(""), nullptr);
}

}  // namespace
}  // namespace brevant::xkernel
