// Mail received: a message sent over SMTP into a mailbox of the test's own
// (a small Python server on the loopback) is received back over POP3 and
// IMAP with its headers, text, dates and attachments; logins that would send
// a password in the clear or to an unchecked server are refused before the
// password leaves; the profiles of the settings, the older login and send,
// the desktop's edit window, and failures shown in a message box when asked.
#include "runtime/support/qvmailin.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "runtime/support/qvmail.h"
#include "runtime/support/settings.h"
#include "runtime/support/text.h"
#include "testing/common/scripted_operator.h"

extern char** environ;

namespace brevant {
namespace {

namespace fs = std::filesystem;

int run(const std::vector<std::string>& argv, pid_t* keep = nullptr) {
  std::vector<std::string> copy = argv;
  std::vector<char*> args;
  for (auto& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &quiet, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (rc != 0) return -1;
  if (keep) {
    *keep = pid;
    return 0;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Env {
  std::vector<std::string> names;
  void set(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
    names.push_back(name);
    reload_settings();
  }
  ~Env() {
    for (const auto& n : names) ::unsetenv(n.c_str());
    reload_settings();
  }
};

struct Received {
  int rc;
  std::string from, to, cc, subject, text, sent, received;
};

Received receive() {
  Received r;
  std::string attachments = "unchanged";
  r.rc = qvMReceive(r.from, r.to, r.cc, r.subject, r.text, attachments, r.sent, r.received);
  EXPECT_EQ(attachments, "unchanged");
  return r;
}

class ReceivedMail : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("brevant-mailbox-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "files");
    // A certificate for the loopback, trusted through the setting only.
    ASSERT_EQ(run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", (dir_ / "key.pem").string(), "-out",
                   (dir_ / "cert.pem").string()}),
              0);
    std::string script = std::string(BREVANT_SOURCE_DIR) + "/testing/common/mailbox_server.py";
    ASSERT_EQ(run({"/usr/bin/python3", script, dir_.string(), (dir_ / "cert.pem").string(),
                   (dir_ / "key.pem").string(), "caja", "s3creta"},
                  &server_),
              0);
    // Bounded wait for the server to listen (a minute: the whole suite may
    // be running beside it).
    for (int i = 0; i < 2400 && !fs::exists(dir_ / "ports"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(fs::exists(dir_ / "ports")) << "the mailbox server (python3-aiosmtpd) did not start";
    std::istringstream ports(read_file(dir_ / "ports"));
    ports >> smtp_ >> pop3_ >> imap_ >> plain_pop3_;
    env_.set("BREVANT_MAIL_CA_FILE", (dir_ / "cert.pem").string());
    qvMMode("S");
    qvMAttachDir((dir_ / "files").string());
    qvMAddressFormat(0);
    qvMEditWindow(0);
  }
  void TearDown() override {
    qvMLogout();
    qvMMode("S");
    qvMAttachDir("");
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
    fs::remove_all(dir_);
  }
  std::string url(const char* scheme, int port) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port);
  }
  // Sends the order (two attachments, one of every byte) and a plain note.
  void send_two() {
    std::ofstream(dir_ / "pedido.csv") << "codigo;cantidad\r\n1001;3\r\n";
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    std::ofstream(dir_ / "logo.bin", std::ios::binary) << bytes;
    ASSERT_EQ(qvMLoginSMTP("127.0.0.1:" + std::to_string(smtp_), "Ventas Norte", "ventas@example.com"), 0);
    // Recipients go as plain addresses (a name beside one is refused); the
    // sender's name shows how each format gives names.
    ASSERT_EQ(qvMSend("caja@example.com; otro@example.com", "jefe@example.com", "", "Pedido del ñandú",
                      "Línea 1\nLínea 2", (dir_ / "pedido.csv").string() + ";" + (dir_ / "logo.bin").string()),
              0)
        << qvMErrorText();
    ASSERT_EQ(qvMSend("caja@example.com", "", "", "Nota", "Sin adjuntos"), 0) << qvMErrorText();
  }
  // Sends a message as the sender's program writes it: the text and
  // attachments with the names as given (name, content pairs).
  void send_parts(const std::string& subject, const std::vector<std::pair<std::string, std::string>>& parts) {
    const char* script = R"(
import smtplib, sys
from email.message import EmailMessage
m = EmailMessage()
m["From"], m["To"], m["Subject"] = "ventas@example.com", "caja@example.com", sys.argv[2]
m.set_content("Adjunto el pedido.")
args = sys.argv[3:]
for name, content in zip(args[0::2], args[1::2]):
    m.add_attachment(content.encode(), maintype="text", subtype="csv", filename=name)
with smtplib.SMTP("127.0.0.1", int(sys.argv[1])) as s:
    s.send_message(m)
)";
    std::vector<std::string> argv{"/usr/bin/python3", "-c", script, std::to_string(smtp_), subject};
    for (const auto& [name, content] : parts) argv.insert(argv.end(), {name, content});
    ASSERT_EQ(run(argv), 0);
  }
  // Sends a message's text exactly as given (line ends become CR LF).
  void send_text(const std::string& message) {
    std::ofstream(dir_ / "raw.eml", std::ios::binary) << message;
    const char* script = R"(
import smtplib, sys
with smtplib.SMTP("127.0.0.1", int(sys.argv[1])) as s:
    data = open(sys.argv[2], "rb").read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    s.sendmail("ventas@example.com", ["caja@example.com"], data)
)";
    ASSERT_EQ(run({"/usr/bin/python3", "-c", script, std::to_string(smtp_), (dir_ / "raw.eml").string()}), 0);
  }
  std::set<std::string> saved() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "files")) names.insert(e.path().filename().string());
    return names;
  }
  int count() {
    int n = -1;
    qvMCount(n);
    return n;
  }
  std::string commands() const { return read_file(dir_ / "commands"); }
  // Receives the one message waiting over POP3: its i-th attachment, "parte
  // i", saved under names[i], and nothing else saved.
  void expect_parts_saved_as(const std::vector<std::string>& names) {
    ASSERT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta", 1, 1), 0) << qvMErrorText();
    ASSERT_EQ(receive().rc, 0) << qvMErrorText();
    for (size_t i = 0; i < names.size(); ++i) {
      SCOPED_TRACE(names[i]);
      EXPECT_EQ(read_file(dir_ / "files" / names[i]), "parte " + std::to_string(i));
    }
    EXPECT_EQ(saved(), std::set<std::string>(names.begin(), names.end()));
  }
  // The loopback mailbox over IMAP and over POP3: scheme and port.
  std::vector<std::pair<std::string, int>> both_protocols() const { return {{"imaps", imap_}, {"pop3s", pop3_}}; }
  // The attachment folder emptied, for the next message's parts.
  void empty_files() const {
    fs::remove_all(dir_ / "files");
    fs::create_directories(dir_ / "files");
  }
  // Another client of the IMAP mailbox flags the message of a unique id
  // deleted and expunges it.
  void another_client_expunges(int uid) {
    const char* script = R"py(
import imaplib, ssl, sys
m = imaplib.IMAP4_SSL("127.0.0.1", int(sys.argv[1]), ssl_context=ssl.create_default_context(cafile=sys.argv[2]))
m.login("caja", "s3creta")
m.select("INBOX")
m.uid("STORE", sys.argv[3], "+FLAGS", "(\\Deleted)")
m.expunge()
m.logout()
)py";
    ASSERT_EQ(run({"/usr/bin/python3", "-c", script, std::to_string(imap_), (dir_ / "cert.pem").string(),
                   std::to_string(uid)}),
              0);
  }

  fs::path dir_;
  pid_t server_ = 0;
  int smtp_ = 0, pop3_ = 0, imap_ = 0, plain_pop3_ = 0;
  Env env_;
};

TEST_F(ReceivedMail, ASentMessageComesBackThroughImapAndPop3WithItsAttachments) {
  send_two();
  std::regex date(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
  std::string bytes = read_file(dir_ / "logo.bin");
  // IMAP (it marks read), then POP3 (keeping them), both saving into the
  // same folder: the second copies get " (2)".
  struct Case {
    const char* scheme;
    int port, format;
    const char* from;
    const char* to;
    const char* suffix;
  } cases[] = {{"imaps", imap_, 0, "ventas@example.com", "caja@example.com, otro@example.com", ""},
               {"pop3s", pop3_, 1, "Ventas Norte <ventas@example.com>", "caja@example.com, otro@example.com",
                " (2)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme);
    qvMAddressFormat(c.format);
    ASSERT_EQ(qvMLoginPOP3(url(c.scheme, c.port), " caja ", "s3creta", 1, 0), 0) << qvMErrorText();
    EXPECT_EQ(count(), 2);
    Received order = receive();
    ASSERT_EQ(order.rc, 0) << qvMErrorText();
    EXPECT_EQ(order.from, c.from);
    EXPECT_EQ(order.to, c.to);
    EXPECT_EQ(order.cc, "jefe@example.com");
    EXPECT_EQ(order.subject, "Pedido del ñandú");
    EXPECT_NE(order.text.find("Línea 2"), std::string::npos) << order.text;
    EXPECT_TRUE(std::regex_match(order.sent, date)) << order.sent;
    EXPECT_TRUE(std::regex_match(order.received, date)) << order.received;
    EXPECT_LE(order.sent, order.received);  // the server's line comes after the send
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(read_file(dir_ / "files" / (std::string("pedido") + c.suffix + ".csv")), "codigo;cantidad\r\n1001;3\r\n");
    EXPECT_EQ(read_file(dir_ / "files" / (std::string("logo") + c.suffix + ".bin")), bytes);
    Received note = receive();
    ASSERT_EQ(note.rc, 0);
    EXPECT_EQ(note.subject, "Nota");
    EXPECT_EQ(note.text.substr(0, 12), "Sin adjuntos");
    EXPECT_EQ(receive().rc, 21);
    EXPECT_EQ(count(), 0);
    qvMLogout();
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "files"), fs::directory_iterator()), 4);

  // Read on IMAP: a new login finds nothing unread; the folder with its read
  // messages finds both; a folder the mailbox lacks is refused.
  ASSERT_EQ(qvMLoginPOP3(url("imaps", imap_), "caja", "s3creta"), 0);
  EXPECT_EQ(count(), 0);
  ASSERT_EQ(qvMChangeFolder("", 0, 0), 0);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(qvMChangeFolder("Archivo"), 27);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(qvMChangeFolder("../x"), 27);
  ASSERT_EQ(receive().rc, 0);  // mark as read 0: stays unread
  ASSERT_EQ(qvMChangeFolder("INBOX", 1, 1), 0);
  EXPECT_EQ(count(), 1);
  qvMLogout();

  // Deleted on POP3 once the session ended.
  ASSERT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta", 0, 1), 0);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(receive().rc, 0);
  EXPECT_EQ(receive().rc, 0);
  qvMLogout();
  ASSERT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta", 0), 0);
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(qvMChangeFolder("Archivo"), 27);
  EXPECT_EQ(commands().find("s3creta"), std::string::npos);
}

// The largest file this process may write, for a while: a file written
// past it fails (EFBIG) as on a full disk.
struct FileSizeLimit {
  rlimit old {};
  void (*old_handler)(int);
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old);
    old_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, old_handler);
  }
};

// A message is deleted from POP3 only once it and all its parts are saved:
// one with a part that can't be saved (larger than a file may be here)
// stays on the server, leaves no file behind (not even its part that was
// saved), and comes again at the next login; the message after it is
// received and deleted. Saved attachments are the owner's only, or the
// folder's group's to read when the setting says so.
TEST_F(ReceivedMail, AMessageWhoseAttachmentCannotBeSavedStaysOnTheServer) {
  auto send_raw = [&](const std::string& subject, const std::string& name) {
    if (subject == "Pedido") send_parts(subject, {{name, "codigo;cantidad\r\n1001;3\r\n"}});
    else send_parts(subject, {{"primero.csv", "1001;3\r\n"}, {name, std::string(64 * 1024, 'x')}});
  };
  auto receive_limited = [] {
    FileSizeLimit limit(16 * 1024);
    return receive();
  };
  send_raw("Adjunto grande", "grande.csv");
  send_raw("Pedido", "pedido.csv");

  // The folder's group, another than the process's own where one can be
  // given (root may give any; another user one of its other groups).
  gid_t group = ::getegid();
  std::vector<gid_t> groups(64);
  int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
  for (int i = 0; i < n; ++i)
    if (groups[static_cast<size_t>(i)] != group) group = groups[static_cast<size_t>(i)];
  if (group == ::getegid() && ::geteuid() == 0) group = 65534;
  struct Case {
    const char* share;  // BREVANT_MAIL_ATTACH_GROUP_READ
    unsigned mode;
  } cases[] = {{"", 0600}, {"1", 0640}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.share);
    env_.set("BREVANT_MAIL_ATTACH_GROUP_READ", c.share);
    fs::remove_all(dir_ / "files");
    fs::create_directories(dir_ / "files");
    ASSERT_EQ(::chown((dir_ / "files").c_str(), static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta", 1, 1), 0) << qvMErrorText();
    ASSERT_EQ(count(), 2);
    Received refused = receive_limited();
    EXPECT_EQ(refused.rc, 26);
    EXPECT_NE(qvMErrorText().find("queda en el buzón"), std::string::npos) << qvMErrorText();
    EXPECT_NE(qvMErrorText().find("grande.csv"), std::string::npos) << qvMErrorText();
    EXPECT_EQ(refused.subject, "Adjunto grande");
    EXPECT_TRUE(fs::is_empty(dir_ / "files"));
    Received order = receive();
    ASSERT_EQ(order.rc, 0) << qvMErrorText();
    EXPECT_EQ(order.subject, "Pedido");
    struct stat saved {};
    ASSERT_EQ(::stat((dir_ / "files" / "pedido.csv").c_str(), &saved), 0);
    EXPECT_EQ(saved.st_mode & 07777, c.mode);
    if (c.mode == 0640) {
      EXPECT_EQ(saved.st_gid, group);
    }
    qvMLogout();
    // Only the saved one was deleted, after it was received.
    std::string said = commands();
    EXPECT_EQ(said.find("DELE 1"), std::string::npos) << said;
    ASSERT_NE(said.find("DELE 2"), std::string::npos) << said;
    EXPECT_LT(said.rfind("RETR 2"), said.rfind("DELE 2"));
    fs::remove(dir_ / "commands");
    ASSERT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta", 1, 0), 0);
    EXPECT_EQ(count(), 1);
    Received again = receive_limited();
    EXPECT_EQ(again.rc, 26);
    EXPECT_EQ(again.subject, "Adjunto grande");
    qvMLogout();
    send_raw("Pedido", "pedido.csv");  // for the next case
  }
}

// Every part of a message is kept: a message inside it as ".eml", an
// inline PDF with no name under a name made from its type, an HTML-only
// text as its own file; over IMAP and over POP3 (deleted there only after
// it was read and saved).
TEST_F(ReceivedMail, EveryPartOfAMessageIsSaved) {
  const std::string pdf = "%PDF-1.4\n%\xc3\xa4\xc3\xbc\xc3\xb6\xc3\x9f\n";
  send_text(
      "From: ventas@example.com\nTo: caja@example.com\nSubject: Reenviado\nMIME-Version: 1.0\n"
      "Content-Type: multipart/mixed; boundary=\"b1\"\n\n"
      "--b1\nContent-Type: text/plain; charset=utf-8\n\nVa el reenviado.\n"
      "--b1\nContent-Type: message/rfc822\nContent-Disposition: attachment; filename=\"fwd.eml\"\n\n"
      "From: otro@example.com\nTo: ventas@example.com\nSubject: Original\n\nTexto original.\n"
      "--b1--\n");
  send_text(
      "From: ventas@example.com\nTo: caja@example.com\nSubject: Factura\nMIME-Version: 1.0\n"
      "Content-Type: multipart/mixed; boundary=\"b2\"\n\n"
      "--b2\nContent-Type: text/plain; charset=utf-8\n\nFactura adjunta.\n"
      "--b2\nContent-Type: application/pdf\nContent-Disposition: inline\nContent-Transfer-Encoding: base64\n\n"
      "JVBERi0xLjQKJcOkw7zDtsOfCg==\n"
      "--b2--\n");
  send_text(
      "From: ventas@example.com\nTo: caja@example.com\nSubject: Solo HTML\nMIME-Version: 1.0\n"
      "Content-Type: text/html; charset=utf-8\n\n<p>Solo <b>HTML</b></p>\n");
  struct Case {
    const char* scheme;
    int port;
    const char* suffix;  // the second copies take " (2)"
  } cases[] = {{"imaps", imap_, ""}, {"pop3s", pop3_, " (2)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme);
    ASSERT_EQ(qvMLoginPOP3(url(c.scheme, c.port), "caja", "s3creta", 1, 1), 0) << qvMErrorText();
    ASSERT_EQ(count(), 3);
    Received forwarded = receive();
    ASSERT_EQ(forwarded.rc, 0) << qvMErrorText();
    EXPECT_EQ(forwarded.text.substr(0, 16), "Va el reenviado.");
    std::string eml = read_file(dir_ / "files" / (std::string("fwd") + c.suffix + ".eml"));
    EXPECT_NE(eml.find("Subject: Original"), std::string::npos) << eml;
    EXPECT_NE(eml.find("Texto original."), std::string::npos) << eml;
    Received invoice = receive();
    ASSERT_EQ(invoice.rc, 0) << qvMErrorText();
    EXPECT_EQ(invoice.text.substr(0, 16), "Factura adjunta.");
    EXPECT_EQ(read_file(dir_ / "files" / (std::string("adjunto-1") + c.suffix + ".pdf")), pdf);
    Received html = receive();
    ASSERT_EQ(html.rc, 0) << qvMErrorText();
    EXPECT_EQ(html.subject, "Solo HTML");
    EXPECT_EQ(html.text, "");
    EXPECT_NE(read_file(dir_ / "files" / (std::string("adjunto-1") + c.suffix + ".html")).find("<p>Solo <b>HTML</b></p>"),
              std::string::npos);
    qvMLogout();
  }
  EXPECT_EQ(saved().size(), 6u);
  std::string said = commands();
  for (const char* n : {"1", "2", "3"}) {
    ASSERT_NE(said.find(std::string("DELE ") + n), std::string::npos) << said;
    EXPECT_LT(said.rfind(std::string("RETR ") + n), said.rfind(std::string("DELE ") + n));
  }
  ASSERT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta", 0), 0);
  EXPECT_EQ(count(), 0);
}

// A message nested `levels` multiparts deep with a PDF at the bottom.
std::string nested(int levels) {
  std::string m = "From: ventas@example.com\nTo: caja@example.com\nSubject: Anidado " + std::to_string(levels) +
                  "\nMIME-Version: 1.0\n";
  for (int i = 0; i < levels; ++i)
    m += "Content-Type: multipart/mixed; boundary=\"n" + std::to_string(i) + "\"\n\n--n" + std::to_string(i) + "\n";
  m += "Content-Type: application/pdf; name=\"hondo.pdf\"\n\n%PDF-1.4\n";
  for (int i = levels - 1; i >= 0; --i) m += "--n" + std::to_string(i) + "--\n";
  return m;
}

// A message whose structure can't be read to its end (a boundary that
// never closes, nesting past 100 levels, GMime's own limit included) is
// left on the server with the answer saying why, nothing of it saved;
// anything a message holds is saved wherever it nests, a document inside
// an alternative included. Over POP3 (deleting) and IMAP (marking read).
TEST_F(ReceivedMail, AMessageIsKeptWholeOrStaysOnTheServer) {
  const std::string head = "From: ventas@example.com\nTo: caja@example.com\nMIME-Version: 1.0\n";
  send_text(head + "Subject: Sin cierre\nContent-Type: multipart/mixed; boundary=\"b1\"\n\n"
                   "--b1\nContent-Type: text/plain\n\nVa la factura.\n"
                   "--b1\nContent-Type: application/pdf; name=\"factura.pdf\"\n"
                   "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n");
  send_text(nested(150));
  send_text(nested(2000));
  send_text(head + "Subject: Alternativas\nContent-Type: multipart/alternative; boundary=\"a1\"\n\n"
                   "--a1\nContent-Type: text/plain; charset=utf-8\n\nVa el contrato.\n"
                   "--a1\nContent-Type: multipart/mixed; boundary=\"a2\"\n\n"
                   "--a2\nContent-Type: text/html\n\n<p>Va el contrato.</p>\n"
                   "--a2\nContent-Type: application/pdf; name=\"contrato.pdf\"\n\n%PDF-contrato\n"
                   "--a2--\n--a1--\n");
  send_text(nested(60));
  struct Case {
    const char* scheme;
    int port;
  } cases[] = {{"imaps", imap_}, {"pop3s", pop3_}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme);
    fs::remove_all(dir_ / "files");
    fs::create_directories(dir_ / "files");
    ASSERT_EQ(qvMLoginPOP3(url(c.scheme, c.port), "caja", "s3creta", 1, 1), 0) << qvMErrorText();
    ASSERT_EQ(count(), 5);
    struct Refused {
      const char* subject;
      const char* why;
    } refused[] = {{"Sin cierre", "no termina"}, {"Anidado 150", "100 niveles"}, {"Anidado 2000", "100 niveles"}};
    for (const Refused& r : refused) {
      SCOPED_TRACE(r.subject);
      Received got = receive();
      EXPECT_EQ(got.rc, 29);
      EXPECT_EQ(got.subject, "");  // not received: nothing filled
      EXPECT_NE(qvMErrorText().find(r.why), std::string::npos) << qvMErrorText();
      EXPECT_NE(qvMErrorText().find("queda en el buzón"), std::string::npos) << qvMErrorText();
      EXPECT_TRUE(fs::is_empty(dir_ / "files"));
    }
    Received alternatives = receive();
    ASSERT_EQ(alternatives.rc, 0) << qvMErrorText();
    EXPECT_EQ(alternatives.text.substr(0, 15), "Va el contrato.");
    EXPECT_EQ(read_file(dir_ / "files" / "contrato.pdf"), "%PDF-contrato");
    Received deep = receive();
    ASSERT_EQ(deep.rc, 0) << qvMErrorText();
    EXPECT_EQ(read_file(dir_ / "files" / "hondo.pdf"), "%PDF-1.4");
    EXPECT_EQ(saved(), (std::set<std::string>{"adjunto-1.html", "contrato.pdf", "hondo.pdf"}));
    qvMLogout();
    // The three refused are still there (POP3: not deleted; IMAP: unread).
    ASSERT_EQ(qvMLoginPOP3(url(c.scheme, c.port), "caja", "s3creta", 0, 0), 0) << qvMErrorText();
    EXPECT_EQ(count(), 3);
    qvMLogout();
  }
}

// One part of a multipart whose boundary is "p1".
std::string mime_part(const std::string& type, const std::string& body, const std::string& encoding = "") {
  return "--p1\nContent-Type: " + type + "\n" +
         (encoding.empty() ? "" : "Content-Transfer-Encoding: " + encoding + "\n") + "\n" + body + "\n";
}

// A message is kept whole or stays on the server. Of an alternative only
// the HTML rendering of the text the message keeps (or that same text
// again) stands for it: an invitation, a card or a text that differs
// beside it is saved like any part. A part whose transfer encoding does not
// decode whole (base64 outside its alphabet, decoding to nothing, cut short
// or going on after its padding), the message's text among them, leaves the
// message there with nothing of it saved, its good parts included; one that
// decodes (blanks and line breaks in base64, soft line breaks, a stray "="
// in quoted-printable kept as it stands) is saved whole. Over IMAP (marking
// read) and POP3 (deleting).
TEST_F(ReceivedMail, EveryPartIsSavedOrTheMessageStaysOnTheServer) {
  const std::string good = mime_part("text/csv; name=\"primero.csv\"", "1001;3");
  struct Case {
    std::string subject, multipart, parts;
    std::string text;                          // received: the text it begins with
    std::map<std::string, std::string> saved;  // received: name, what it begins with
    std::string why;                           // left on the server: why, said
  } cases[] = {
      {"Invitacion", "alternative",
       mime_part("text/plain; charset=utf-8", "Reunión el lunes.") +
           mime_part("text/html", "<p>Reunión el lunes.</p>") +
           mime_part("text/calendar; method=REQUEST", "BEGIN:VCALENDAR"),
       "Reunión el lunes.", {{"adjunto-1.ics", "BEGIN:VCALENDAR"}}, ""},
      {"Tarjeta", "alternative",
       mime_part("text/plain", "Mis datos.") + mime_part("text/x-vcard", "BEGIN:VCARD") +
           mime_part("text/plain", "Otro texto."),
       "Mis datos.", {{"adjunto-1.vcf", "BEGIN:VCARD"}, {"adjunto-2.txt", "Otro texto."}}, ""},
      {"Igual", "alternative",
       mime_part("text/plain", "Lo mismo.") + mime_part("text/plain", "Lo mismo.") +
           mime_part("text/html", "<b>Lo mismo.</b>"),
       "Lo mismo.", {}, ""},
      {"Fuera del alfabeto", "mixed",
       good + mime_part("application/pdf; name=\"b64bad.pdf\"", "!!!***%%%===", "base64"), "", {}, "alfabeto"},
      {"Solo relleno", "mixed", good + mime_part("application/pdf; name=\"vacio.pdf\"", "====", "base64"), "", {},
       "no da nada"},
      {"Cortado", "mixed", good + mime_part("application/pdf; name=\"corto.pdf\"", "JVBERi0xL", "base64"), "", {},
       "cortado"},
      {"Texto roto", "mixed", mime_part("text/plain", "SG9sYQ==\n$$$$", "base64") + good, "", {}, "alfabeto"},
      // Base64 whose last group is cut, or that goes on after its padding:
      // every length of a last group, padding in the middle, after the end.
      {"Grupo de 1", "mixed", good + mime_part("application/pdf; name=\"g1.pdf\"", "QUJDR", "base64"), "", {},
       "cortado"},
      {"Grupo de 2", "mixed", good + mime_part("application/pdf; name=\"g2.pdf\"", "QUJDRE", "base64"), "", {},
       "cortado"},
      {"Grupo de 3", "mixed", good + mime_part("application/pdf; name=\"g3.pdf\"", "QUJD\nREU", "base64"), "", {},
       "cortado"},
      {"Relleno de mas", "mixed", good + mime_part("application/pdf; name=\"r3.pdf\"", "QUJDRA===", "base64"), "",
       {}, "cortado"},
      {"Relleno en medio", "mixed", good + mime_part("application/pdf; name=\"rm.pdf\"", "QUI=QUJD", "base64"), "",
       {}, "relleno"},
      {"Tras el fin", "mixed", good + mime_part("application/pdf; name=\"tf.pdf\"", "QUJDRA==\nQQ==", "base64"), "",
       {}, "relleno"},
      {"Texto cortado", "mixed", mime_part("text/plain", "SG9sYQ=\nx", "base64") + good, "", {}, "relleno"},
      {"Grupos enteros", "mixed",
       mime_part("application/pdf; name=\"d1.pdf\"", "QUJDRA==", "base64") +
           mime_part("application/pdf; name=\"d2.pdf\"", "QUJD REU=", "base64") +
           mime_part("application/pdf; name=\"d3.pdf\"", "QUJD\nREVG\n", "base64"),
       "", {{"d1.pdf", "ABCD"}, {"d2.pdf", "ABCDE"}, {"d3.pdf", "ABCDEF"}}, ""},
      // A "=" that begins no escape is kept as it stands, as RFC 2045 advises;
      // the blanks a transport adds after a soft break's "=" are dropped.
      {"Igual suelto", "mixed",
       mime_part("text/plain", "Total =A pagar=\n=3D ok =\t\nfin =4", "quoted-printable") + good +
           mime_part("text/csv; name=\"qp.csv\"", "precio =ZZ 10", "quoted-printable"),
       "Total =A pagar= ok fin =4", {{"primero.csv", "1001;3"}, {"qp.csv", "precio =ZZ 10"}}, ""},
      {"Bien codificado", "mixed",
       mime_part("text/plain", "SG9s\n YQ==", "base64") +
           mime_part("application/pdf; name=\"bien.pdf\"", "JVBE Ri0x\nLjQK\n", "base64") +
           mime_part("text/csv; name=\"qp.csv\"", "uno=\ndos =3D tres=\ncuatro=3d", "quoted-printable"),
       "Hola", {{"bien.pdf", "%PDF-1.4\n"}, {"qp.csv", "unodos = trescuatro="}}, ""},
  };
  int left = 0;
  for (const Case& c : cases) {
    send_text("From: ventas@example.com\nTo: caja@example.com\nMIME-Version: 1.0\nSubject: " + c.subject +
              "\nContent-Type: multipart/" + c.multipart + "; boundary=\"p1\"\n\n" + c.parts + "--p1--\n");
    left += c.why.empty() ? 0 : 1;
  }
  for (const auto& [scheme, port] : both_protocols()) {
    SCOPED_TRACE(scheme);
    ASSERT_EQ(qvMLoginPOP3(url(scheme.c_str(), port), "caja", "s3creta", 1, 1), 0) << qvMErrorText();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.subject);
      empty_files();
      Received r = receive();
      EXPECT_EQ(r.subject, c.why.empty() ? c.subject : "");  // 29 fills nothing
      if (!c.why.empty()) {
        EXPECT_EQ(r.rc, 29);
        EXPECT_NE(qvMErrorText().find(c.why), std::string::npos) << qvMErrorText();
        EXPECT_NE(qvMErrorText().find("queda en el buzón"), std::string::npos) << qvMErrorText();
        EXPECT_TRUE(fs::is_empty(dir_ / "files"));
        continue;
      }
      ASSERT_EQ(r.rc, 0) << qvMErrorText();
      EXPECT_EQ(r.text.substr(0, c.text.size()), c.text);
      std::set<std::string> names;
      for (const auto& [name, begins] : c.saved) {
        names.insert(name);
        EXPECT_EQ(read_file(dir_ / "files" / name).substr(0, begins.size()), begins) << name;
      }
      EXPECT_EQ(saved(), names);
    }
    qvMLogout();
    // Those not received are still there (POP3: not deleted; IMAP: unread).
    ASSERT_EQ(qvMLoginPOP3(url(scheme.c_str(), port), "caja", "s3creta", 0, 0), 0) << qvMErrorText();
    EXPECT_EQ(count(), left);
    qvMLogout();
  }
}

// The bytes uuencoded as uuencode(1) writes them: lines of up to 45 bytes,
// "`" for a zero, then a line of length 0 and "end".
std::string uuencoded(const std::string& bytes) {
  auto c = [](unsigned v) { return static_cast<char>(v == 0 ? '`' : v + ' '); };
  auto at = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
  std::string out;
  for (size_t line = 0; line < bytes.size(); line += 45) {
    const size_t n = std::min<size_t>(45, bytes.size() - line);
    out += c(static_cast<unsigned>(n));
    for (size_t i = line; i < line + n; i += 3) {
      const unsigned b0 = at(i), b1 = i + 1 < line + n ? at(i + 1) : 0, b2 = i + 2 < line + n ? at(i + 2) : 0;
      out += {c(b0 >> 2), c(((b0 << 4) | (b1 >> 4)) & 63), c(((b1 << 2) | (b2 >> 6)) & 63), c(b2 & 63)};
    }
    out += '\n';
  }
  return out + "`\nend\n";
}

// A message with a text and the attachment f.bin, its content `encoded`
// as uuencode, as given.
std::string with_uuencoded(const std::string& subject, const std::string& encoded) {
  return "From: ventas@example.com\nTo: caja@example.com\nMIME-Version: 1.0\nSubject: " + subject +
         "\nContent-Type: multipart/mixed; boundary=\"p1\"\n\n" + mime_part("text/plain", "Adjunto.") +
         mime_part("application/octet-stream; name=\"f.bin\"", encoded, "x-uuencode") + "--p1--\n";
}

// A uuencoded part decodes whole or the message is not received: one cut
// short (no "end", a last line shorter than its length says), holding a
// character outside the encoding's alphabet or a second block (never saved
// as its first alone) leaves the message on the server, not deleted, with
// the reason said and nothing of it saved; a whole one is saved byte for
// byte.
TEST_F(ReceivedMail, AUuencodedPartIsSavedWholeOrStaysOnTheServer) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += "fin del archivo, sin nada más";  // a last line of 16 bytes
  const std::string whole = uuencoded(bytes), tail = "`\nend\n";
  const std::string lines = whole.substr(0, whole.size() - tail.size());
  // The first three lines only; the last line without its last 4 characters;
  // a "~" (past "`") in the second line.
  size_t third = 0;
  for (int i = 0; i < 3; ++i) third = lines.find('\n', third) + 1;
  std::string foreign = lines;
  foreign[lines.find('\n') + 5] = '~';
  // As older encoders write it: " " for a zero, a last line " "; and a line
  // " " (of length 0: the decoder stops there) before the second line.
  std::string spaced = lines;
  std::replace(spaced.begin(), spaced.end(), '`', ' ');
  std::string stopped = lines;
  stopped.insert(lines.find('\n') + 1, " \n");
  struct Case {
    std::string subject, body, why;  // why "": received
  } cases[] = {
      {"Entero", lines + tail, ""},
      {"Sin end", lines.substr(0, third), "no llega a su línea end"},
      {"Corto", lines.substr(0, lines.size() - 5) + "\n" + tail, "más corta de lo que dice su largo"},
      {"Ajeno", foreign + tail, "fuera de su alfabeto"},
      {"Sin begin", lines + tail, "sin su línea begin"},
      {"Con blancos", spaced + " \nend\n", ""},
      {"Parado", stopped + tail, "tras su última línea"},
      // A part is one file: a second block after "end" (a "begin" line, or
      // "begin-base64") keeps it on the server; other text there is no
      // block's and is passed over.
      {"Dos bloques", lines + tail + "begin 644 g.bin\n" + lines + tail, "más de un bloque begin … end"},
      {"Dos bloques con texto entre ellos", lines + tail + "\nY el segundo:\n\nbegin 600 g.bin\n" + uuencoded("g"),
       "más de un bloque begin … end"},
      {"Un bloque base64 tras el primero", lines + tail + "begin-base64 644 g.bin\nAAEC\n====\n",
       "más de un bloque begin … end"},
      {"Texto tras end", lines + tail + "\n-- \nVentas\n", ""},
  };
  for (const Case& c : cases)
    send_text(with_uuencoded(c.subject, (c.subject == "Sin begin" ? "" : "begin 644 f.bin\n") + c.body));
  ASSERT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta", 1, 1), 0) << qvMErrorText();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    empty_files();
    Received r = receive();
    EXPECT_EQ(r.subject, c.why.empty() ? c.subject : "");  // 29 fills nothing
    if (c.why.empty()) {
      ASSERT_EQ(r.rc, 0) << qvMErrorText();
      EXPECT_EQ(saved(), std::set<std::string>{"f.bin"});
      EXPECT_EQ(read_file(dir_ / "files" / "f.bin"), bytes);
      continue;
    }
    EXPECT_EQ(r.rc, 29);
    EXPECT_NE(qvMErrorText().find(c.why), std::string::npos) << qvMErrorText();
    EXPECT_NE(qvMErrorText().find("queda en el buzón"), std::string::npos) << qvMErrorText();
    EXPECT_TRUE(fs::is_empty(dir_ / "files"));
  }
  qvMLogout();
  // Only the whole ones were deleted.
  const std::string said = commands();
  EXPECT_NE(said.find("DELE 1"), std::string::npos) << said;
  EXPECT_NE(said.find("DELE 6"), std::string::npos) << said;
  EXPECT_NE(said.find("DELE 11\n"), std::string::npos) << said;
  for (const char* n : {"2", "3", "4", "5", "7", "8", "9", "10"})
    EXPECT_EQ(said.find(std::string("DELE ") + n + "\n"), std::string::npos) << said;
  ASSERT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta", 0, 0), 0) << qvMErrorText();
  EXPECT_EQ(count(), 8);
  qvMLogout();
}

// Each uuencoded line gives exactly the bytes its length character says,
// or the message stays on the server. Of 286 bytes (a last line of 16):
// the last line without the two characters of padding its last group
// needs, or with four more than its groups (as uudecode reads them both);
// in the older style (" " for a zero) with every line's end blanks cut off
// in transit, and its line " " of length 0 with them: each is saved byte
// for byte. A last line without a character that carries a byte is left
// on the server, not deleted.
TEST_F(ReceivedMail, AUuencodedLineGivesTheBytesItsLengthSays) {
  std::string bytes;
  for (int i = 0; i < 286; ++i) bytes += static_cast<char>(i % 45 >= 42 || i >= 283 ? 0 : 1 + i % 200);
  const std::string tail = "`\nend\n", whole = uuencoded(bytes);
  const std::string lines = whole.substr(0, whole.size() - tail.size());
  const size_t last_end = lines.size() - 1;  // the last line's "\n"
  auto without_last = [&](size_t n) { return lines.substr(0, last_end - n) + "\n"; };
  // The older style, its blanks cut off: " " for a zero, then every line
  // without the blanks at its end.
  std::string cut;
  {
    std::string spaced = whole;
    std::replace(spaced.begin(), spaced.end(), '`', ' ');
    std::istringstream in(spaced);
    for (std::string line; std::getline(in, line);) cut += qv_rtrim(line, " ") + "\n";
  }
  ASSERT_EQ(cut.find(" \n"), std::string::npos);
  ASSERT_LT(cut.find('\n') + 1, 61u) << "the first line lost blanks";
  struct Case {
    std::string subject, body;
    bool received;
  } cases[] = {
      {"Entero", lines + tail, true},
      {"Sin relleno", without_last(2) + tail, true},
      {"Largo", lines.substr(0, last_end) + "ABCD\n" + tail, true},
      {"Sin blancos", cut, true},
      {"Falta un byte", without_last(3) + tail, false},
  };
  for (const Case& c : cases) send_text(with_uuencoded(c.subject, "begin 644 f.bin\n" + c.body));
  ASSERT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta", 1, 1), 0) << qvMErrorText();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    empty_files();
    Received r = receive();
    EXPECT_EQ(r.subject, c.received ? c.subject : "");  // 29 fills nothing
    if (c.received) {
      ASSERT_EQ(r.rc, 0) << qvMErrorText();
      EXPECT_EQ(read_file(dir_ / "files" / "f.bin"), bytes);
      continue;
    }
    EXPECT_EQ(r.rc, 29);
    EXPECT_NE(qvMErrorText().find("más corta de lo que dice su largo"), std::string::npos) << qvMErrorText();
    EXPECT_TRUE(fs::is_empty(dir_ / "files"));
  }
  qvMLogout();
  const std::string said = commands();
  for (const char* n : {"1", "2", "3", "4"}) EXPECT_NE(said.find(std::string("DELE ") + n), std::string::npos) << said;
  EXPECT_EQ(said.find("DELE 5"), std::string::npos) << said;
}

// A part holds one block, of either kind: a base64 block (begin-base64 …
// ====) before the uuencoded one, or after it, keeps the message on the
// server with nothing of it saved, never saved as one block of the two.
// A line of text beginning "begin " that is no block's header (no octal
// mode and name) is text wherever it stands, before the block or after
// it: the message comes in whole. A part whose one block is a base64 one
// is saved as what that block encodes.
TEST_F(ReceivedMail, APartHoldsOneBlockAndAProseBeginIsText) {
  std::string bytes;
  for (int i = 0; i < 286; ++i) bytes += static_cast<char>(i % 256);
  const std::string block = "begin 644 f.bin\n" + uuencoded(bytes);
  // "a.bin": the three bytes 00 01 02.
  const std::string base64 = "begin-base64 644 a.bin\nAAEC\n====\n";
  struct Case {
    std::string subject, body;
    const char* saved;  // what f.bin holds; nullptr: left on the server
  } cases[] = {
      {"Base64 antes", base64 + block, nullptr},
      {"Base64 antes con texto", "Van dos:\n\n" + base64 + "\ny el otro:\n" + block, nullptr},
      {"Base64 despues", block + base64, nullptr},
      {"Begin de texto antes", "begin here, then the file:\nbegin with care\n\n" + block, "f"},
      {"Begin de texto despues", block + "begin again tomorrow\nbegin 644\n", "f"},
      {"Solo base64", "Adjunto:\n" + base64, "a"},
  };
  for (const Case& c : cases) send_text(with_uuencoded(c.subject, c.body));
  ASSERT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta", 1, 1), 0) << qvMErrorText();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    empty_files();
    Received r = receive();
    EXPECT_EQ(r.subject, c.saved ? c.subject : "");  // 29 fills nothing
    if (c.saved) {
      ASSERT_EQ(r.rc, 0) << qvMErrorText();
      EXPECT_EQ(saved(), std::set<std::string>{"f.bin"});
      EXPECT_EQ(read_file(dir_ / "files" / "f.bin"), std::string(c.saved) == "f" ? bytes : std::string("\0\1\2", 3));
      continue;
    }
    EXPECT_EQ(r.rc, 29);
    EXPECT_NE(qvMErrorText().find("más de un bloque"), std::string::npos) << qvMErrorText();
    EXPECT_NE(qvMErrorText().find("queda en el buzón"), std::string::npos) << qvMErrorText();
    EXPECT_TRUE(fs::is_empty(dir_ / "files"));
  }
  qvMLogout();
  const std::string said = commands();
  for (const char* n : {"4", "5", "6"}) EXPECT_NE(said.find(std::string("DELE ") + n), std::string::npos) << said;
  for (const char* n : {"1", "2", "3"}) EXPECT_EQ(said.find(std::string("DELE ") + n), std::string::npos) << said;
  ASSERT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta", 0, 0), 0) << qvMErrorText();
  EXPECT_EQ(count(), 3);
  qvMLogout();
}

// The bytes of an ASCII text in UTF-16 or UTF-32, little or big end first.
std::string wide(const std::string& text, int width, bool big) {
  std::string out;
  for (char c : text)
    for (int i = 0; i < width; ++i) out += (big ? i == width - 1 : i == 0) ? c : '\0';
  return out;
}

std::string percent(const std::string& bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) out += std::string("%") + hex[b >> 4] + hex[b & 15];
  return out;
}

// A name is decoded to UTF-8 first, whatever its charset and however it is
// written (an encoded word, RFC 2231, in pieces), and then cleaned as every
// name is: a NUL of a two- or four-byte charset stands for "_", a folder
// part is dropped, the extension stays; a name that does not decode in its
// charset gets one made from the part's type, never a cut one.
TEST_F(ReceivedMail, NamesInAnyCharsetAreDecodedThenCleaned) {
  struct Case {
    std::string header, saved;
  } cases[] = {
      {"filename=\"=?UTF-16LE?B?" + qv_base64(wide(std::string("x\0y.txt", 7), 2, false)) + "?=\"", "x_y.txt"},
      {"filename=\"=?UTF-16BE?B?" + qv_base64(wide(std::string("p\0q.txt", 7), 2, true)) + "?=\"", "p_q.txt"},
      {"filename=\"=?UTF-32LE?B?" + qv_base64(wide(std::string("r\0s.txt", 7), 4, false)) + "?=\"", "r_s.txt"},
      {"filename=\"=?UTF-32BE?B?" + qv_base64(wide(std::string("t\0u.txt", 7), 4, true)) + "?=\"", "t_u.txt"},
      {"filename=\"=?UTF-16LE?B?" + qv_base64(wide("../../etc/perfil.txt", 2, false)) + "?=\"", "perfil.txt"},
      {"filename*=UTF-16BE''" + percent(wide("dir/sub.txt", 2, true)), "sub.txt"},
      {"filename*=UTF-32LE'es'" + percent(wide(std::string("v\0w.txt", 7), 4, false)), "v_w.txt"},
      {"filename*0*=UTF-16BE''" + percent(wide(std::string("pi\0", 3), 2, true)) + ";\n filename*1*=" +
           percent(wide("ezas.txt", 2, true)),
       "pi_ezas.txt"},
      {"filename=\"=?ISO-8859-1?Q?a=F1o.txt?=\"", "año.txt"},
      {"filename=\"=?x-desconocido?B?" + qv_base64("nombre.txt") + "?=\"", "adjunto-1.pdf"},
      {"filename=\"=?UTF-16LE?B?" + qv_base64("abc") + "?=\"", "adjunto-2.pdf"},  // an odd byte left over
  };
  std::string message = "From: ventas@example.com\nTo: caja@example.com\nSubject: Juegos\nMIME-Version: 1.0\n"
                        "Content-Type: multipart/mixed; boundary=\"w1\"\n\n--w1\nContent-Type: text/plain\n\nTexto.\n";
  for (size_t i = 0; i < std::size(cases); ++i)
    message += "--w1\nContent-Type: application/pdf\nContent-Disposition: attachment; " + cases[i].header +
               "\n\nparte " + std::to_string(i) + "\n";
  send_text(message + "--w1--\n");
  std::vector<std::string> names;
  for (const Case& c : cases) names.push_back(c.saved);
  expect_parts_saved_as(names);
}

// IMAP by unique id: a message another client expunges between the search
// and a fetch shifts no other (the right ones are fetched and set unread
// again), whether it was one received already or one still to come; a
// folder whose UIDVALIDITY changed under the session fetches nothing more
// and leaves every message there.
TEST_F(ReceivedMail, ImapMessagesAreTakenByTheirUniqueIds) {
  struct Case {
    const char* what;
    int expunged;  // the unique id another client removes after the first receive
    std::vector<std::string> subjects;
  } cases[] = {
      {"a received one", 1, {"Uno", "Dos", "Tres"}},
      {"one still to come", 2, {"Uno", "Tres"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (const char* subject : {"Uno", "Dos", "Tres"}) send_parts(subject, {{std::string(subject) + ".csv", subject}});
    ASSERT_EQ(qvMLoginPOP3(url("imaps", imap_), "caja", "s3creta"), 0) << qvMErrorText();
    ASSERT_EQ(qvMChangeFolder("INBOX", 1, 0), 0);  // received ones set unread again
    ASSERT_EQ(count(), 3);
    std::vector<std::string> got;
    for (Received r = receive(); r.rc != 21; r = receive()) {
      ASSERT_EQ(r.rc, 0) << qvMErrorText();
      got.push_back(r.subject);
      EXPECT_EQ(read_file(dir_ / "files" / (r.subject + ".csv")), r.subject);
      if (got.size() == 1) another_client_expunges(c.expunged);
    }
    EXPECT_EQ(got, c.subjects);
    qvMLogout();
    // Each one set unread again by its own id: those left are all unread.
    ASSERT_EQ(qvMLoginPOP3(url("imaps", imap_), "caja", "s3creta"), 0) << qvMErrorText();
    EXPECT_EQ(count(), 2);
    qvMLogout();
    std::string said = commands();
    EXPECT_NE(said.find("UID SEARCH UNSEEN"), std::string::npos) << said;
    EXPECT_NE(said.find("UID FETCH 3 BODY[]"), std::string::npos) << said;
    EXPECT_NE(said.find("UID STORE 3 -FLAGS"), std::string::npos) << said;
  }

  TearDown();
  SetUp();
  send_parts("Uno", {{"uno.csv", "1"}});
  send_parts("Dos", {{"dos.csv", "2"}});
  ASSERT_EQ(qvMLoginPOP3(url("imaps", imap_), "caja", "s3creta"), 0) << qvMErrorText();
  ASSERT_EQ(receive().rc, 0) << qvMErrorText();
  std::ofstream(dir_ / "uidvalidity") << "7\n";
  Received changed = receive();
  EXPECT_EQ(changed.rc, 29);
  EXPECT_NE(qvMErrorText().find("UIDVALIDITY"), std::string::npos) << qvMErrorText();
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(receive().rc, 21);
  EXPECT_EQ(saved(), std::set<std::string>{"uno.csv"});
  qvMLogout();
  ASSERT_EQ(qvMLoginPOP3(url("imaps", imap_), "caja", "s3creta"), 0) << qvMErrorText();
  EXPECT_EQ(count(), 1);  // the second one still unread
  Received again = receive();
  ASSERT_EQ(again.rc, 0) << qvMErrorText();
  EXPECT_EQ(again.subject, "Dos");
  qvMLogout();

  // A change between a fetch and the STORE that sets it unread again: no
  // message is marked by the old ids, nothing of this one is kept.
  TearDown();
  SetUp();
  send_parts("Uno", {{"uno.csv", "1"}});
  send_parts("Dos", {{"dos.csv", "2"}});
  ASSERT_EQ(qvMLoginPOP3(url("imaps", imap_), "caja", "s3creta"), 0) << qvMErrorText();
  ASSERT_EQ(qvMChangeFolder("INBOX", 1, 0), 0);
  std::ofstream(dir_ / "uidvalidity-at-fetch") << "8\n";
  Received late = receive();
  EXPECT_EQ(late.rc, 29);
  EXPECT_NE(qvMErrorText().find("UIDVALIDITY 1 a 8"), std::string::npos) << qvMErrorText();
  EXPECT_TRUE(saved().empty());
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(receive().rc, 21);
  qvMLogout();
  std::string said = commands();
  EXPECT_NE(said.find("UID FETCH 1 BODY[]"), std::string::npos) << said;
  EXPECT_EQ(said.find("UID STORE"), std::string::npos) << said;
}

// An IMAP message stays unread when it is not kept, or when the session
// asks not to mark it; a server that does not take that STORE leaves it
// looking read, so the receive is an error and nothing of it is kept.
TEST_F(ReceivedMail, AStoreTheImapServerRefusesIsAnError) {
  send_parts("Pedido", {{"pedido.csv", "1001;3\r\n"}});
  std::ofstream(dir_ / "refuse-store") << "";
  ASSERT_EQ(qvMLoginPOP3(url("imaps", imap_), "caja", "s3creta"), 0) << qvMErrorText();
  ASSERT_EQ(qvMChangeFolder("INBOX", 1, 0), 0);
  Received r = receive();
  EXPECT_GT(r.rc, 100);
  EXPECT_NE(qvMErrorText().find("sin leer"), std::string::npos) << qvMErrorText();
  EXPECT_TRUE(fs::is_empty(dir_ / "files"));
  EXPECT_NE(commands().find("STORE 1 -FLAGS"), std::string::npos) << commands();
}

// Names a sender gives are saved as names that plant nothing and hide
// nothing, and that always fit.
TEST_F(ReceivedMail, AttachmentNamesAreMadeSafe) {
  const std::string long_stem(300, 'a'), twin(250, 'b');
  struct Case {
    std::string given, saved;
  } cases[] = {
      {".bash_profile", "bash_profile"},
      {"../x", "x"},
      {"..", "adjunto-1.csv"},
      {"borra\x7f.csv", "borra.csv"},
      {"tab\x01la.csv", "tabla.csv"},
      {"invoice\u202Efdp.exe", "invoicefdp.exe"},
      {"cero\u200Bancho\uFEFF.txt", "ceroancho.txt"},
      {"-rf", "rf"},
      {"--.-x.csv", "x.csv"},
      {"\u00A0\u2003espacios.txt\u00A0\u3000", "espacios.txt"},
      {"\u00A0.oculto", "oculto"},
      {long_stem + ".csv", std::string(251, 'a') + ".csv"},
      {twin + ".csv", twin + ".csv"},
      {twin + ".csv", std::string(247, 'b') + " (2).csv"},
  };
  std::vector<std::pair<std::string, std::string>> parts;
  for (size_t i = 0; i < std::size(cases); ++i) parts.emplace_back(cases[i].given, "parte " + std::to_string(i));
  send_parts("Nombres", parts);
  std::vector<std::string> names;
  for (const Case& c : cases) {
    EXPECT_LE(c.saved.size(), 255u) << c.saved;
    names.push_back(c.saved);
  }
  expect_parts_saved_as(names);
  EXPECT_FALSE(fs::exists(dir_ / "x"));
}

// An escape in a name (RFC 2231's percent, an encoded word) that decodes to
// a control character stands for "_": it never cuts the name there.
TEST_F(ReceivedMail, EscapesNeverCutAName) {
  send_text(
      "From: ventas@example.com\nTo: caja@example.com\nSubject: Escapes\nMIME-Version: 1.0\n"
      "Content-Type: multipart/mixed; boundary=\"e1\"\n\n"
      "--e1\nContent-Type: text/plain\n\nTexto.\n"
      "--e1\nContent-Type: text/csv\nContent-Disposition: attachment; filename*=UTF-8''a%00b.txt\n\nuno\n"
      "--e1\nContent-Type: text/csv\nContent-Disposition: attachment; filename*=UTF-8''c%0Ad%c3%b1.txt\n\ndos\n"
      "--e1\nContent-Type: text/csv\nContent-Disposition: attachment; filename=\"=?UTF-8?B?ZQBmLnR4dA==?=\"\n\ntres\n"
      "--e1\nContent-Type: text/csv; name=\"=?UTF-8?Q?g=00h.txt?=\"\n\ncuatro\n"
      "--e1\nContent-Type: text/csv\nContent-Disposition: attachment; filename=\"50%00.txt\"\n\ncinco\n"
      "--e1--\n");
  ASSERT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta", 1, 1), 0) << qvMErrorText();
  Received r = receive();
  ASSERT_EQ(r.rc, 0) << qvMErrorText();
  EXPECT_EQ(saved(), (std::set<std::string>{"a_b.txt", "c_dñ.txt", "e_f.txt", "g_h.txt", "50%00.txt"}));
  EXPECT_EQ(read_file(dir_ / "files" / "a_b.txt"), "uno");
}

// A DELE the network loses: the message was not taken off the server, so it
// is not kept here either; the receive says so and the message comes again
// at the next login.
TEST_F(ReceivedMail, ADeleLostOnTheNetworkIsAnError) {
  send_parts("Pedido", {{"pedido.csv", "1001;3\r\n"}});
  std::ofstream(dir_ / "drop-at-dele") << "";
  ASSERT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta", 1, 1), 0) << qvMErrorText();
  Received lost = receive();
  EXPECT_GT(lost.rc, 100);
  EXPECT_NE(qvMErrorText().find("queda en el buzón"), std::string::npos) << qvMErrorText();
  EXPECT_TRUE(fs::is_empty(dir_ / "files"));
  qvMLogout();
  fs::remove(dir_ / "drop-at-dele");
  ASSERT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta", 1, 1), 0) << qvMErrorText();
  ASSERT_EQ(count(), 1);
  ASSERT_EQ(receive().rc, 0) << qvMErrorText();
  EXPECT_EQ(read_file(dir_ / "files" / "pedido.csv"), "1001;3\r\n");
  qvMLogout();
  ASSERT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta", 0), 0);
  EXPECT_EQ(count(), 0);
}

// With no attachment folder set, attachments go to the program's own data
// folder (made private), never to the folder the program runs in.
TEST_F(ReceivedMail, TheDefaultAttachmentFolderIsTheProgramsDataFolder) {
  fs::create_directories(dir_ / "cwd");
  const fs::path old = fs::current_path();
  fs::current_path(dir_ / "cwd");
  env_.set("XDG_DATA_HOME", (dir_ / "datos").string());
  qvMAttachDir("");
  send_parts("Pedido", {{".bash_profile", "echo hola\n"}});
  ASSERT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta", 1, 1), 0) << qvMErrorText();
  Received r = receive();
  fs::current_path(old);
  ASSERT_EQ(r.rc, 0) << qvMErrorText();
  const fs::path folder = dir_ / "datos" / "brevant" / "adjuntos";
  EXPECT_EQ(read_file(folder / "bash_profile"), "echo hola\n");
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(dir_ / "cwd"));
}

TEST_F(ReceivedMail, AMessageKeptOnPop3IsReceivedOnceInTheRun) {
  send_two();
  ASSERT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta", 1, 0), 0);
  EXPECT_EQ(count(), 2);
  ASSERT_EQ(receive().rc, 0);
  qvMLogout();
  struct Case {
    int new_messages, expected;
  } cases[] = {{1, 1}, {0, 2}};
  for (const Case& c : cases) {
    ASSERT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta", c.new_messages, 0), 0);
    EXPECT_EQ(count(), c.expected) << c.new_messages;
    qvMLogout();
  }
}

TEST_F(ReceivedMail, LoginsThatWouldExposeThePasswordAreRefused) {
  struct Case {
    const char* what;
    std::string server, password;
    bool trusted;
    int expected;
  } cases[] = {
      {"no TLS offered", url("pop3", plain_pop3_), "s3creta", true, 22},
      {"certificate not trusted", url("pop3s", pop3_), "s3creta", false, 100 + 60},
      {"wrong password", url("imaps", imap_), "otra", true, 100 + 67},
      {"not a mailbox", "http://127.0.0.1:" + std::to_string(pop3_), "s3creta", true, 23},
      {"user in the server", "pop3s://caja@127.0.0.1:" + std::to_string(pop3_), "s3creta", true, 23},
      {"login in the server", "pop3://caja:s3creta@127.0.0.1:" + std::to_string(plain_pop3_), "", true, 23},
  };
  for (const Case& c : cases) {
    if (!c.trusted) env_.set("BREVANT_MAIL_CA_FILE", "/etc/ssl/certs/ca-certificates.crt");
    EXPECT_EQ(qvMLoginPOP3(c.server, "caja", c.password), c.expected) << c.what << ": " << qvMErrorText();
    int error = 0;
    EXPECT_EQ(qvMError(error), c.expected) << c.what;
    EXPECT_EQ(qvMErrorText().find("s3creta"), std::string::npos) << qvMErrorText();
    EXPECT_EQ(count(), 0) << c.what;
    Received r = receive();
    EXPECT_EQ(r.rc, 20) << c.what;
    env_.set("BREVANT_MAIL_CA_FILE", (dir_ / "cert.pem").string());
  }
  EXPECT_EQ(commands().find("PASS s3creta"), std::string::npos);
  EXPECT_EQ(commands().find("s3creta"), std::string::npos);
}

// Mail goes out trusting what it comes in with: a server whose certificate
// BREVANT_MAIL_CA_FILE trusts takes the message over SMTPS as the mailbox
// takes the login; without that file both are refused alike (160).
TEST_F(ReceivedMail, MailIsSentTrustingTheCaFileItIsReceivedWith) {
  const char* script = R"(
import pathlib, socket, ssl, sys, time
from aiosmtpd.controller import Controller
class Keep:
    async def handle_DATA(self, server, session, envelope):
        pathlib.Path(sys.argv[3], "smtps.eml").write_bytes(envelope.content)
        return "250 OK"
probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()
context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(sys.argv[1], sys.argv[2])
controller = Controller(Keep(), hostname="127.0.0.1", port=port, ssl_context=context, ready_timeout=30)
controller.start()
pathlib.Path(sys.argv[3], "smtps.port").write_text(str(port))
time.sleep(120)
)";
  pid_t sink = 0;
  ASSERT_EQ(run({"/usr/bin/python3", "-c", script, (dir_ / "cert.pem").string(), (dir_ / "key.pem").string(),
                 dir_.string()},
                &sink),
            0);
  for (int i = 0; i < 2400 && !fs::exists(dir_ / "smtps.port"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  std::string port = fs::exists(dir_ / "smtps.port") ? read_file(dir_ / "smtps.port") : "";
  struct Case {
    const char* what;
    bool trusted;
    int expected;
  } cases[] = {{"not trusted", false, 100 + 60}, {"trusted through the setting", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (port.empty()) break;
    env_.set("BREVANT_MAIL_CA_FILE", c.trusted ? (dir_ / "cert.pem").string() : "/etc/ssl/certs/ca-certificates.crt");
    EXPECT_EQ(qvMLoginPOP3(url("pop3s", pop3_), "caja", "s3creta"), c.expected) << qvMErrorText();
    ASSERT_EQ(qvMLoginSMTP("smtps://127.0.0.1:" + port, "Caja", "caja@example.com"), 0) << qvMErrorText();
    EXPECT_EQ(qvMSend("ventas@example.com", "", "", "Por TLS", "Hola"), c.expected) << qvMErrorText();
    EXPECT_EQ(fs::exists(dir_ / "smtps.eml"), c.trusted);
    qvMLogout();
  }
  ::kill(sink, SIGTERM);
  ::waitpid(sink, nullptr, 0);
  ASSERT_FALSE(port.empty()) << "the SMTPS sink (python3-aiosmtpd) did not start";
  EXPECT_NE(read_file(dir_ / "smtps.eml").find("Por TLS"), std::string::npos);
}

// A subject's encoded word that does not decode is kept as it came, never
// dropped unsaid; one that decodes is decoded. A message not received
// (29) fills nothing.
TEST_F(ReceivedMail, AnUndecodableEncodedWordIsKeptAndAMessageNotReceivedFillsNothing) {
  const std::string head = "From: ventas@example.com\nTo: caja@example.com\nMIME-Version: 1.0\n";
  const std::pair<std::string, std::string> subjects[] = {
      {"=?UTF-8?B?***?= tail", "=?UTF-8?B?***?= tail"},
      {"=?UTF-8?B?w7E=?= y =?X-NINGUNO?Q?a?=", "\xC3\xB1 y =?X-NINGUNO?Q?a?="},
      {"=?UTF-8?B?w7E=?= =?UTF-8?B?w7E?= fin", "\xC3\xB1 =?UTF-8?B?w7E?= fin"},
      {"=?ISO-8859-1?Q?Pe=F1a?=", "Pe\xC3\xB1" "a"},
  };
  for (const auto& [sent, got] : subjects) send_text(head + "Subject: " + sent + "\n\nTexto.\n");
  send_text(head + "Subject: Roto\nContent-Type: multipart/mixed; boundary=\"b1\"\n\n"
                   "--b1\nContent-Type: text/plain\n\nTexto roto.\n");
  for (const auto& [scheme, port] : both_protocols()) {
    SCOPED_TRACE(scheme);
    ASSERT_EQ(qvMLoginPOP3(url(scheme.c_str(), port), "caja", "s3creta", 1, 0), 0) << qvMErrorText();
    for (const auto& [sent, got] : subjects) {
      Received r = receive();
      ASSERT_EQ(r.rc, 0) << qvMErrorText();
      EXPECT_EQ(r.subject, got) << sent;
    }
    Received broken;
    broken.subject = "antes";
    broken.rc = qvMReceive(broken.from, broken.to, broken.cc, broken.subject, broken.text, "", broken.sent,
                           broken.received);
    EXPECT_EQ(broken.rc, 29) << qvMErrorText();
    for (const std::string* field : {&broken.from, &broken.to, &broken.cc, &broken.subject, &broken.text,
                                     &broken.sent, &broken.received})
      EXPECT_EQ(*field, "");
    qvMLogout();
  }
}

TEST_F(ReceivedMail, ProfilesTheOlderLoginAndTheEditWindow) {
  env_.set("BREVANT_MAIL_VENTAS_SERVER", "127.0.0.1:" + std::to_string(smtp_));
  env_.set("BREVANT_MAIL_VENTAS_FROM", "ventas@example.com");
  env_.set("BREVANT_MAIL_VENTAS_INBOX", url("imaps", imap_));
  env_.set("BREVANT_MAIL_VENTAS_INBOX_USER", "caja");
  env_.set("BREVANT_MAIL_VENTAS_INBOX_PASSWORD", "s3creta");

  // A profile is a login of mode M only.
  EXPECT_EQ(qvMLoginMAPI("VENTAS"), 24);
  EXPECT_EQ(qvMMode("x"), 24);
  ASSERT_EQ(qvMMode(" m "), 0);
  EXPECT_EQ(qvMLoginPOP3(url("imaps", imap_), "caja", "s3creta"), 24);
  struct Profile {
    const char* name;
    int expected;
  } profiles[] = {{"ventas", 0}, {"NADA", 25}, {"ven;tas", 25}, {"", 25}};
  for (const Profile& p : profiles) EXPECT_EQ(qvMLoginMAPI(p.name), p.expected) << p.name;

  // The older send logs on with the profile around the send.
  EXPECT_EQ(qvMSend("caja@example.com", "", "", "Por perfil", "texto", "", 0, 1, "VENTAS"), 0) << qvMErrorText();
  EXPECT_EQ(qvMErrorLegacy(), 1);
  EXPECT_EQ(qvMLgin("VENTAS"), 1);
  EXPECT_EQ(count(), 1);
  Received r = receive();
  EXPECT_EQ(r.subject, "Por perfil");
  EXPECT_EQ(qvMLgout(), 1);
  EXPECT_EQ(receive().rc, 20);
  EXPECT_EQ(qvMLgin("NADA"), 0);
  EXPECT_EQ(qvMErrorLegacy(), 0);

  // Window 0 opens the message in the desktop's mail program instead.
  std::vector<std::vector<std::string>> opened;
  bool configured = true;
  MailEditor old = set_mail_editor([&](const std::vector<std::string>& argv) {
    opened.push_back(argv);
    return configured;
  });
  EXPECT_EQ(qvMSend(" a@example.com; -x@example.com ", "c@example.com", "", "Asunto", "Cuerpo",
                    (dir_ / "ports").string(), 0, 0, "VENTAS"),
            0);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], (std::vector<std::string>{"xdg-email", "--utf8", "--cc", "c@example.com", "--subject", "Asunto",
                                                 "--body", "Cuerpo", "--attach", (dir_ / "ports").string(), "--",
                                                 "a@example.com", "-x@example.com"}));
  configured = false;
  qvMEditWindow(1);
  EXPECT_EQ(qvMSend("a@example.com", "", "", "Asunto", "Cuerpo", "", -1), 28);
  EXPECT_NE(qvMErrorText().find("programa de correo"), std::string::npos);
  set_mail_editor(old);
  ASSERT_EQ(qvMLgin("VENTAS"), 1);
  EXPECT_EQ(count(), 0);  // nothing went out through SMTP
}

TEST(MailMessages, FailuresAreShownOnlyWhenAsked) {
  auto clock = std::make_shared<ManualClock>(DateTime(Date(2024, 3, 5), 10, 0, 0));
  auto script = std::make_shared<ScriptedOperator>(clock);
  OperatorScope scope{script, clock};
  qvMLogout();
  struct Case {
    int display;
    size_t boxes;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}};
  for (const Case& c : cases) {
    ASSERT_EQ(qvMDspMsg(c.display), 0);
    Received r = receive();
    EXPECT_EQ(r.rc, 20);
    EXPECT_EQ(script->boxes().size(), c.boxes) << c.display;
  }
  EXPECT_EQ(script->boxes().back().text, "No hay sesión con un buzón.");
  qvMDspMsg(0);
}

}  // namespace
}  // namespace brevant
