// Web-service locations read from location.xml in a configuration folder of
// the test's own; the test runs in another folder.
#include "runtime/support/qvlocation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testing/common/unique_name.h"

namespace brevant {
namespace {

// Checks, through real files, how locations are read, looked up, changed and copied into a client.
// Each test gets a temporary tree of its own: "etc", which BREVANT_CONFIG_DIR points to, and
// "work", made the current folder. A test first writes location.xml with file() and then makes a
// request, because the first request of a run reads the file and later ones use the stored
// records. Environment, current folder and stored records belong to the whole process, so the
// constructor sets them up and the destructor clears them; two of these tests can't run at once in
// one process.
class Locations : public ::testing::Test {
 protected:
  Locations() {
    char buf[4096];
    cwd_ = getcwd(buf, sizeof buf) ? buf : ".";
    // The counter tells apart the fixtures of one process, since googletest builds a new one for
    // each test: the first folder name ends in "-0", the next in "-1".
    dir_ = std::filesystem::temp_directory_path() /
           ("brevant-loc-" + brevant::testing::unique_suffix() + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_ / "etc");
    std::filesystem::create_directories(dir_ / "work");
    setenv("BREVANT_CONFIG_DIR", (dir_ / "etc").c_str(), 1);
    // ADD_FAILURE records the failure and goes on; the fatal ASSERT macros can't be used in a
    // constructor.
    if (chdir((dir_ / "work").c_str()) != 0) ADD_FAILURE() << "chdir";
    // Drops what an earlier test read, so the next request reads this test's folder.
    qv_reset_locations();
  }
  ~Locations() override {
    // Leaves "work" before the tree is removed, so the process doesn't stay in a deleted folder.
    if (chdir(cwd_.c_str()) != 0) ADD_FAILURE() << "chdir back";
    std::filesystem::remove_all(dir_);
    unsetenv("BREVANT_CONFIG_DIR");
    qv_reset_locations();
  }
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // next request; a second call replaces the first text.
  void file(const std::string& text) const { std::ofstream(dir_ / "etc" / "location.xml") << text; }
  const std::filesystem::path& dir() const { return dir_; }
  static std::string locations(const std::string& inner) {
    return "<?xml version=\"1.0\"?>\n<QVLocations>" + inner + "</QVLocations>";
  }

 private:
  static inline int counter_ = 0;
  std::string cwd_;
  std::filesystem::path dir_;
};

// A file planted in the folder the program runs in is not read; the
// configuration folder's is.
TEST_F(Locations, FileComesFromTheConfigurationFolderOnly) {
  // The relative path lands in "work", the current folder since the constructor.
  std::ofstream("location.xml") << locations("<QVLocation name=\"planted\"><C><host>evil</host></C></QVLocation>");
  file(locations("<QVLocation name=\"real\"><C><host>good</host></C></QVLocation>"));
  EXPECT_EQ(location_file(), (dir() / "etc" / "location.xml").string());
  EXPECT_EQ(QvGetLocation("planted")->host, "");
  // The error belongs to the latest request, so it is checked before the next one; the found name
  // below sets it back to 0.
  EXPECT_EQ(GetSoapErr(), -20007);
  EXPECT_EQ(QvGetLocation("real")->host, "good");
  EXPECT_EQ(GetSoapErr(), 0);
}

// An entity that names another file is not expanded into a setting.
TEST_F(Locations, ExternalEntitiesAreNotRead) {
  std::ofstream(dir() / "secret.txt") << "topsecret";
  file("<?xml version=\"1.0\"?>\n<!DOCTYPE QVLocations [<!ENTITY x SYSTEM \"file://" +
       (dir() / "secret.txt").string() +
       "\">]>\n<QVLocations><QVLocation name=\"a\"><C><host>&x;</host>"
       "<authenticationpassword>p</authenticationpassword></C></QVLocation></QVLocations>");
  auto l = QvGetLocation("a");
  // Shows that the document was still read with its DOCTYPE: had it been rejected, the empty host
  // of a missing record would pass the next check for nothing.
  EXPECT_EQ(GetSoapErr(), 0);
  EXPECT_EQ(l->host.find("topsecret"), std::string::npos);
}

TEST_F(Locations, ReadingDefaultsAndMissingNames) {
  // An element without sections still makes a record, with the reader's defaults (localhost, 80,
  // "/") and not the class defaults ("" and 0) that a missing name gives below.
  file(locations("<QVLocation name=\"dgi\"/>"));
  auto l = QvGetLocation("dgi  ");
  EXPECT_EQ(GetSoapErr(), 0);
  EXPECT_EQ(GetSoapErrMsg(), "");
  EXPECT_EQ(l->locname, "dgi");
  EXPECT_EQ(l->host, "localhost");
  EXPECT_EQ(l->port, 80);
  EXPECT_EQ(l->baseurl, "/");
  EXPECT_EQ(l->secure, 0);
  EXPECT_EQ(l->timeout, 0);
  EXPECT_EQ(l->proxyserverhost, "");

  auto missing = QvGetLocation("otra");
  EXPECT_EQ(GetSoapErr(), -20007);
  EXPECT_EQ(GetSoapErrMsg(), "Invalid location name.");
  EXPECT_EQ(missing->host, "");
  EXPECT_EQ(missing->port, 0);
  EXPECT_EQ(missing->baseurl, "");
  // Names compare whole, case and trailing blanks aside.
  QvGetLocation("dg");
  // "dg" is only the beginning of "dgi", so a prefix match would wrongly give 0 here.
  EXPECT_EQ(GetSoapErr(), -20007);
  QvGetLocation("DGI");
  EXPECT_EQ(GetSoapErr(), 0);
}

TEST_F(Locations, SectionsApplyInFileOrder) {
  file(locations(
      "<QVLocation name=\"ws\">"
      "<Common><host>comun</host><port>8080x</port><baseurl>/svc</baseurl><timeout>1.5s</timeout></Common>"
      "<HTTP><HOST>http</HOST><Grupo><Secure>1</Secure></Grupo><cancelonerror>1</cancelonerror></HTTP>"
      "<Common><Host>otra vez</Host><proxyserverhost>proxy</proxyserverhost><proxyserverport>3128</proxyserverport>"
      "</Common>"
      "</QVLocation>"
      "<Otro><QVLocation name=\"dup\"><Common><host>uno</host><port>1</port></Common></QVLocation></Otro>"
      "<QVLocation name=\"dup\"><Common><host>dos</host></Common></QVLocation>"));
  auto l = QvGetLocation("ws");
  // The host goes from "comun" to "http" to "otra vez": the second Common section applies last, at
  // its own place, and is not merged into the first.
  EXPECT_EQ(l->host, "otra vez");
  // A number is taken from the start of the text: "8080x" gives 8080 and, below, "1.5s" gives 1.5.
  EXPECT_EQ(l->port, 8080);
  EXPECT_EQ(l->baseurl, "/svc");
  EXPECT_EQ(l->timeout, 1.5);
  EXPECT_EQ(l->secure, 1);  // inside an element of another name
  EXPECT_EQ(l->cancelonerror, 1);
  EXPECT_EQ(l->proxyserverhost, "proxy");
  EXPECT_EQ(l->proxyserverport, 3128);

  // Two elements of one name fill one record.
  auto d = QvGetLocation("dup");
  // The later element replaces the host "uno" but has no port, so 1 stays from the first, which is
  // found although it sits inside Otro.
  EXPECT_EQ(d->host, "dos");
  EXPECT_EQ(d->port, 1);
}

TEST_F(Locations, AuthenticationBlocks) {
  file(locations(
      "<QVLocation name=\"a\"><Common>"
      "<Authentication><authenticationmethod>2</authenticationmethod><AuthenticationUser>ana</AuthenticationUser>"
      "<authenticationrealm>r</authenticationrealm><authenticationpassword>s3</authenticationpassword>"
      "<host>no cuenta</host></Authentication>"
      "<Proxyauthentication><proxyauthenticationmethod>1</proxyauthenticationmethod>"
      "<proxyauthenticationuser>pu</proxyauthenticationuser>"
      "<proxyauthenticationpassword>pp</proxyauthenticationpassword></Proxyauthentication>"
      "</Common></QVLocation>"
      "<QVLocation name=\"b\"><Common><authentication><authenticationuser>x</authenticationuser></authentication>"
      "</Common></QVLocation>"));
  auto a = QvGetLocation("a");
  // The host inside the Authentication block is not taken as the location's own.
  EXPECT_EQ(a->host, "localhost");
  EXPECT_EQ(a->authenticationmethod, 2);
  EXPECT_EQ(a->authenticationuser, "ana");
  EXPECT_EQ(a->authenticationrealm, "r");
  EXPECT_EQ(a->authenticationpassword, "s3");
  // Filling the block doesn't switch server authentication on.
  EXPECT_EQ(a->authentication, 0);
  EXPECT_EQ(a->proxyauthenticationuser, "pu");
  EXPECT_EQ(a->proxyauthentication, 0);
  EXPECT_EQ(QvGetLocation("b")->authenticationuser, "");  // lower case is no block

  QVHttpClient client;
  AssignLocationProperties("a", client);
  // The proxy's credentials are handed over although proxyauthentication is 0, while the server's
  // wait for authentication. ASSERT stops the test before an empty list is indexed.
  ASSERT_EQ(client.proxyauthentications.size(), 1u);
  EXPECT_EQ(client.proxyauthentications[0].user, "pu");
  EXPECT_EQ(client.proxyauthentications[0].method, 1);
  EXPECT_TRUE(client.authentications.empty());

  // Server authentication once the record says so.
  QvGetLocation("a")->authentication = 1;
  // A new client starts with empty lists, so the one entry comes from this copy alone.
  QVHttpClient again;
  AssignLocationProperties("a", again);
  ASSERT_EQ(again.authentications.size(), 1u);
  EXPECT_EQ(again.authentications[0].password, "s3");
}

TEST_F(Locations, CopyIntoAClientKeepsWhatTheLocationLeavesOut) {
  // Empty elements count as values: the empty host replaces "localhost" in the record, otherwise
  // the copy would overwrite "mine".
  file(locations("<QVLocation name=\"keep\"><Common><host></host><port>-1</port><baseurl></baseurl>"
                 "<secure>-1</secure><timeout>-1</timeout><proxyserverport>-1</proxyserverport></Common></QVLocation>"
                 "<QVLocation name=\"set\"><Common><host>h</host><port>443</port><secure>1</secure>"
                 "<timeout>30</timeout><baseurl>/b</baseurl><proxyserverhost>p</proxyserverhost>"
                 "<proxyserverport>8</proxyserverport></Common></QVLocation>"));
  QVHttpClient client;
  client.host = "mine";
  client.port = 9;
  client.baseurl = "/mine";
  client.secure = 1;
  client.timeout = 7;
  client.proxyserverport = 5;
  AssignLocationProperties("keep", client);
  EXPECT_EQ(client.host, "mine");
  EXPECT_EQ(client.port, 9);
  EXPECT_EQ(client.baseurl, "/mine");
  EXPECT_EQ(client.secure, 1);
  EXPECT_EQ(client.timeout, 7);
  EXPECT_EQ(client.proxyserverport, 5);

  AssignLocationProperties("set", client);
  EXPECT_EQ(client.host, "h");
  EXPECT_EQ(client.port, 443);
  EXPECT_EQ(client.baseurl, "/b");
  EXPECT_EQ(client.timeout, 30);
  EXPECT_EQ(client.proxyserverhost, "p");
  EXPECT_EQ(client.proxyserverport, 8);

  QVHttpClient untouched;
  untouched.host = "x";
  AssignLocationProperties("nadie", untouched);
  EXPECT_EQ(untouched.host, "x");
  EXPECT_EQ(untouched.port, 0);
  EXPECT_EQ(GetSoapErr(), -20007);
}

TEST_F(Locations, RecordsLastForTheRunAndGroupsReplaceSettings) {
  file(locations("<QVLocation name=\"uno\"><Common><host>h1</host></Common></QVLocation>"
                 "<QVLocation name=\"grupo\"><Common><host>hg</host><port>99</port></Common></QVLocation>"));
  // Changes the stored record through the returned pointer; the next request gives the same
  // record.
  QvGetLocation("uno")->timeout = 12;
  EXPECT_EQ(QvGetLocation("uno")->timeout, 12);

  QvGetLocation("uno")->grouplocation = "GRUPO";
  auto l = QvGetLocation("uno");
  // The group is applied by the request, not by the assignment: h1 becomes hg and 80 becomes 99,
  // while the record keeps its own name and group.
  EXPECT_EQ(l->host, "hg");
  EXPECT_EQ(l->port, 99);
  EXPECT_EQ(l->locname, "uno");
  EXPECT_EQ(l->grouplocation, "GRUPO");

  QvGetLocation("uno")->grouplocation = "no existe";
  // The earlier group values were written into the record itself, so hg stays and h1 doesn't come
  // back; the failed group lookup leaves no error either.
  EXPECT_EQ(QvGetLocation("uno")->host, "hg");
  EXPECT_EQ(GetSoapErr(), 0);
}

TEST_F(Locations, FileReadOnceAndBadFilesGiveNoLocations) {
  // The failed attempt counts as the run's one reading.
  QvGetLocation("dgi");  // no file yet
  EXPECT_EQ(GetSoapErr(), -20007);
  file(locations("<QVLocation name=\"dgi\"/>"));
  QvGetLocation("dgi");
  EXPECT_EQ(GetSoapErr(), -20007);  // only a new run reads it

  // Each text with whether "dgi" is found: the last breaks off inside "x", after "dgi" was
  // complete, so "dgi" is kept.
  const std::pair<std::string, bool> files[] = {
      {"esto no es XML", false},
      {"<?xml version=\"1.0\"?><Otra><QVLocation name=\"dgi\"/></Otra>", false},
      {"<QVLocations><QVLocation name=\"dgi\"><Common><host>h</host></Common></QVLocation><QVLocation name=\"x\">",
       true},
  };
  for (const auto& [text, found] : files) {
    qv_reset_locations();
    file(text);
    auto l = QvGetLocation("dgi");
    EXPECT_EQ(GetSoapErr() == 0, found) << text;
    if (found) {
      EXPECT_EQ(l->host, "h");
    }
  }
}

}  // namespace
}  // namespace brevant
