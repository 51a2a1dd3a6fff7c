// Mail received over libcurl's POP3 and IMAP, parsed with GMime.
#include "runtime/support/qvmailin.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <gmime/gmime.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include "runtime/support/qvmail.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/qvshell.h"
#include "runtime/support/settings.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

namespace fs = std::filesystem;

constexpr int k_not_logged = 20, k_no_more = 21, k_clear_text = 22, k_bad_server = 23, k_bad_mode = 24,
              k_no_profile = 25, k_bad_folder = 26, k_no_such_folder = 27, k_no_editor = 28, k_not_mime = 29,
              k_curl_base = 100;
constexpr std::string_view k_blanks = " \t";

struct Mailbox {
  bool on = false, imap = false;
  std::string base;  // scheme://host:port
  std::string user, password, folder = "INBOX";
  bool new_only = true, remove = true, skip_read = true, mark_read = true;
  int timeout = 30;
  std::deque<std::string> pending;  // POP3 numbers or IMAP sequence numbers
  std::vector<std::pair<std::string, std::string>> uids;  // POP3: number, id
  std::set<std::string> received_ids;  // server, user and id; across logins of the run
  std::unique_ptr<CURL, void (*)(CURL*)> curl{nullptr, curl_easy_cleanup};
};

Mailbox& box() {
  static Mailbox b;
  return b;
}

int fail(int code, const std::string& text) {
  qv_mail_set_error(code, text);
  if (code != 0 && QvMailApp().displaymessages == 1) qv_errmw(text);
  return code;
}

MailEditor& editor() {
  static MailEditor e = [](const std::vector<std::string>& argv) {
    // A desktop mail program is configured when xdg-email can name the
    // handler of mailto: links.
    int pid = 0, in = -1, out = -1;
    if (!qv_spawn_piped({"xdg-mime", "query", "default", "x-scheme-handler/mailto"}, pid, in, out)) return false;
    close(in);
    std::string handler;
    char buf[256];
    for (ssize_t n; (n = read(out, buf, sizeof buf)) > 0;) handler.append(buf, static_cast<size_t>(n));
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
    if (qv_trim(handler, " \t\r\n").empty()) return false;
    return qv_spawn_detached(argv);
  };
  return e;
}

size_t collect(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// One request on the session's connection: the URL's path and an optional
// command; the answer's body in `out`.
CURLcode request(Mailbox& b, const std::string& path, const std::string& command, std::string& out,
                 bool one_line = false) {
  CURL* c = b.curl.get();
  curl_easy_setopt(c, CURLOPT_URL, (b.base + path).c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, command.empty() ? nullptr : command.c_str());
  // A command answered by one line (POP3's DELE) waits for no list.
  curl_easy_setopt(c, CURLOPT_NOBODY, one_line ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
  out.clear();
  return curl_easy_perform(c);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (!l.empty()) out.push_back(l);
  }
  return out;
}

// A folder name is sent inside the URL: letters, digits and a few marks.
bool plain_folder(const std::string& f) {
  return !f.empty() && std::all_of(f.begin(), f.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-' || c == '.';
  });
}

std::string url_escaped(const std::string& s) {
  char* e = curl_easy_escape(nullptr, s.c_str(), static_cast<int>(s.size()));
  std::string out = e ? e : "";
  curl_free(e);
  return out;
}

// The messages to receive in the open folder.
int list_pending(Mailbox& b) {
  std::string out;
  std::deque<std::string> pending;
  if (b.imap) {
    CURLcode rc = request(b, "/" + url_escaped(b.folder), b.skip_read ? "SEARCH UNSEEN" : "SEARCH ALL", out);
    if (rc != CURLE_OK) return fail(k_curl_base + rc, curl_easy_strerror(rc));
    for (const std::string& l : lines(out)) {
      if (l.rfind("* SEARCH", 0) != 0) continue;
      std::istringstream words(l.substr(8));
      for (std::string n; words >> n;) pending.push_back(n);
    }
  } else {
    CURLcode rc = request(b, "/", "UIDL", out);
    if (rc != CURLE_OK) return fail(k_curl_base + rc, curl_easy_strerror(rc));
    b.uids.clear();
    for (const std::string& l : lines(out)) {
      std::istringstream words(l);
      std::string number, id;
      if (!(words >> number >> id)) continue;
      b.uids.emplace_back(number, id);
      if (b.new_only && b.received_ids.count(b.base + " " + b.user + " " + id)) continue;
      pending.push_back(number);
    }
  }
  b.pending = std::move(pending);
  QvMailApp().count = static_cast<int>(b.pending.size());
  return fail(0, "");
}

int open_mailbox(const std::string& server, const std::string& user, const std::string& password, int timeout) {
  Mailbox& b = box();
  qv_mail_receive_logout();
  std::string s = qv_trim(server, k_blanks);
  if (s.find("://") == std::string::npos) s = "pop3s://" + s;
  std::string scheme = s.substr(0, s.find("://"));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string rest = s.substr(s.find("://") + 3);
  rest = rest.substr(0, rest.find('/'));
  if ((scheme != "pop3" && scheme != "pop3s" && scheme != "imap" && scheme != "imaps") || rest.empty() ||
      rest.find_first_of("@ \r\n") != std::string::npos)
    return fail(k_bad_server, "El servidor no es un buzón POP3 o IMAP: " + s);
  if (user.empty()) return fail(k_not_logged, "Falta el usuario del buzón.");
  b.curl.reset(curl_easy_init());
  if (!b.curl) return fail(k_curl_base + CURLE_FAILED_INIT, "Mail client not available.");
  CURL* c = b.curl.get();
  b.imap = scheme.rfind("imap", 0) == 0;
  b.base = scheme + "://" + rest;
  b.user = user;
  b.password = password;
  b.timeout = timeout > 0 ? timeout : 30;
  b.folder = "INBOX";
  curl_easy_setopt(c, CURLOPT_USERNAME, b.user.c_str());
  curl_easy_setopt(c, CURLOPT_PASSWORD, b.password.c_str());
  // The password crosses TLS only, with the server's certificate checked.
  curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (std::optional<std::string> ca = setting("BREVANT_MAIL_CA_FILE"); ca && !ca->empty())
    curl_easy_setopt(c, CURLOPT_CAINFO, ca->c_str());
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(b.timeout));
  b.on = true;
  int rc = list_pending(b);
  if (rc != 0) {
    bool clear = rc == k_curl_base + CURLE_USE_SSL_FAILED;
    b.on = false;
    b.curl.reset();
    if (clear) return fail(k_clear_text, "El servidor no ofrece TLS: la clave no se envía sin cifrar.");
  }
  return rc;
}

std::string date_text(GDateTime* d) {
  if (!d) return "";
  GDateTime* local = g_date_time_to_local(d);
  gchar* s = g_date_time_format(local, "%Y-%m-%d %H:%M:%S");
  std::string out = s ? s : "";
  g_free(s);
  g_date_time_unref(local);
  return out;
}

std::string addresses(InternetAddressList* list) {
  if (!list) return "";
  std::string out;
  int n = internet_address_list_length(list);
  for (int i = 0; i < n; ++i) {
    InternetAddress* a = internet_address_list_get_address(list, i);
    std::string one;
    if (INTERNET_ADDRESS_IS_MAILBOX(a)) {
      const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a));
      const char* name = internet_address_get_name(a);
      one = addr ? addr : "";
      if (QvMailApp().addressformat == 1 && name && *name) one = std::string(name) + " <" + one + ">";
    } else {
      char* s = internet_address_to_string(a, nullptr, FALSE);
      one = s ? s : "";
      g_free(s);
    }
    out += (out.empty() ? "" : ", ") + one;
  }
  return out;
}

// The file name of an attachment without any folder part, so that it lands
// in the attachment folder whatever the sender wrote.
std::string safe_name(const char* given) {
  std::string name = given ? given : "";
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  name.erase(std::remove_if(name.begin(), name.end(), [](unsigned char c) { return c < 0x20; }), name.end());
  if (name.empty() || name == "." || name == "..") name = "adjunto";
  return name;
}

fs::path free_path(const fs::path& folder, const std::string& name) {
  fs::path p = folder / name;
  std::error_code ec;
  std::string stem = p.stem().string(), ext = p.extension().string();
  // A link counts as taken, dangling or not.
  for (int i = 2; fs::exists(fs::symlink_status(p, ec)); ++i) p = folder / (stem + " (" + std::to_string(i) + ")" + ext);
  return p;
}

struct Parsed {
  std::string text;
  bool saved_all = true;
  fs::path folder;
  bool group_read = false;        // attachments 0640 of the folder's group, else 0600
  gid_t folder_group = 0;
  std::vector<fs::path> saved;    // removed again when the message is not kept whole
};

// Writes one attachment into a file made for it: never through a link,
// never over a file already there, no wider than the owner (or the folder's
// group when the setting asks for it).
bool save_attachment(Parsed& p, GMimePart* leaf, const fs::path& target) {
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  p.saved.push_back(target);
  // A group that can't be given leaves the file the owner's only.
  if (p.group_read && ::fchown(fd, static_cast<uid_t>(-1), p.folder_group) == 0) ::fchmod(fd, 0640);
  GMimeStream* out = g_mime_stream_fs_new(fd);  // owns the descriptor
  GMimeDataWrapper* content = g_mime_part_get_content(leaf);
  bool ok = content && g_mime_data_wrapper_write_to_stream(content, out) >= 0;
  ok = g_mime_stream_flush(out) == 0 && ok;
  ok = ::fsync(fd) == 0 && ok;
  ok = g_mime_stream_close(out) == 0 && ok;
  g_object_unref(out);
  return ok;
}

void visit(GMimeObject*, GMimeObject* part, gpointer data) {
  Parsed& p = *static_cast<Parsed*>(data);
  if (!GMIME_IS_PART(part)) return;
  GMimePart* leaf = GMIME_PART(part);
  const char* filename = g_mime_part_get_filename(leaf);
  if (g_mime_part_is_attachment(leaf) || filename) {
    if (p.saved_all && !save_attachment(p, leaf, free_path(p.folder, safe_name(filename)))) p.saved_all = false;
    return;
  }
  if (p.text.empty() && GMIME_IS_TEXT_PART(part)) {
    GMimeContentType* type = g_mime_object_get_content_type(part);
    if (type && g_mime_content_type_is_type(type, "text", "plain")) {
      char* t = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
      p.text = t ? t : "";
      g_free(t);
    }
  }
}

// The date of the last hop's Received line (the first one in the header).
std::string received_date(GMimeMessage* m) {
  const char* received = g_mime_object_get_header(GMIME_OBJECT(m), "Received");
  if (!received) return "";
  std::string r = received;
  size_t semi = r.rfind(';');
  if (semi == std::string::npos) return "";
  GDateTime* d = g_mime_utils_header_decode_date(r.substr(semi + 1).c_str());
  std::string out = date_text(d);
  if (d) g_date_time_unref(d);
  return out;
}

// Whether received attachments are shared with the attachment folder's
// group (BREVANT_MAIL_ATTACH_GROUP_READ 1), and that group.
void attachment_group(const fs::path& folder, Parsed& p) {
  long shared = 0;
  try {
    shared = setting_number("BREVANT_MAIL_ATTACH_GROUP_READ", 0);
  } catch (const SettingError&) {
    shared = 0;  // the programs refuse such a value at start
  }
  struct stat st {};
  if (shared == 1 && ::stat(folder.c_str(), &st) == 0) {
    p.group_read = true;
    p.folder_group = st.st_gid;
  }
}

}  // namespace

QvMail& QvMailApp() {
  static QvMail m;
  static bool started = [] {
    g_mime_init();
    return true;
  }();
  (void)started;
  return m;
}

MailEditor set_mail_editor(MailEditor e) { return std::exchange(editor(), std::move(e)); }

int qvMMode(const std::string& mode) {
  std::string m = qv_trim(mode, k_blanks);
  std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return std::toupper(c); });
  if (m != "S" && m != "M") return fail(k_bad_mode, "Modo de correo desconocido: " + m);
  QvMailApp().mode = m;
  return fail(0, "");
}

int qvMLoginPOP3(const std::string& server, const std::string& user, const std::string& password,
                 int new_messages, int delete_received, int timeout) {
  if (QvMailApp().mode != "S") return fail(k_bad_mode, "En el modo de perfiles se entra con un perfil.");
  Mailbox& b = box();
  b.new_only = new_messages == 1;
  b.remove = delete_received == 1;
  b.skip_read = true;
  b.mark_read = true;
  return open_mailbox(server, qv_trim(user, k_blanks), password, timeout);
}

int qvMLoginMAPI(const std::string& profile, int skip_read, int mark_read) {
  if (QvMailApp().mode != "M") return fail(k_bad_mode, "Los perfiles de correo se usan en el modo M.");
  std::string p;
  for (char c : qv_trim(profile, k_blanks)) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
      return fail(k_no_profile, "Perfil de correo no válido: " + profile);
    p += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  std::string pre = p.empty() ? "BREVANT_MAIL_" : "BREVANT_MAIL_" + p + "_";
  std::string server = setting(pre + "SERVER", ""), from = setting(pre + "FROM", "");
  if (server.empty() || from.empty()) return fail(k_no_profile, "El perfil de correo no está configurado: " + p);
  std::string user = setting(pre + "USER", ""), password = setting(pre + "PASSWORD", "");
  int timeout = static_cast<int>(setting_number(pre + "TIMEOUT", 30));
  int rc = qvMLoginSMTP(server, setting(pre + "NAME", ""), from, user, password, timeout);
  if (rc != 0) return rc;
  std::string inbox = setting(pre + "INBOX", "");
  if (inbox.empty()) return fail(0, "");
  Mailbox& b = box();
  b.new_only = true;
  b.remove = false;
  b.skip_read = skip_read == 1;
  b.mark_read = mark_read == 1;
  return open_mailbox(inbox, setting(pre + "INBOX_USER", user), setting(pre + "INBOX_PASSWORD", password), timeout);
}

int qvMChangeFolder(const std::string& folder, int skip_read, int mark_read) {
  Mailbox& b = box();
  if (!b.on) return fail(k_not_logged, "No hay sesión con un buzón.");
  std::string f = qv_trim(folder, k_blanks);
  if (f.empty()) f = "INBOX";
  if (!b.imap && f != "INBOX") return fail(k_no_such_folder, "Un buzón POP3 sólo tiene la carpeta INBOX.");
  if (!plain_folder(f)) return fail(k_no_such_folder, "La carpeta no existe: " + f);
  // A folder that cannot be opened leaves the open one as it was.
  std::string old = b.folder;
  bool old_skip = b.skip_read, old_mark = b.mark_read;
  b.folder = f;
  b.skip_read = skip_read == 1;
  b.mark_read = mark_read == 1;
  int rc = list_pending(b);
  if (rc != 0) {
    b.folder = old;
    b.skip_read = old_skip;
    b.mark_read = old_mark;
  }
  // The server refuses to open a folder it does not have.
  if (rc == k_curl_base + CURLE_LOGIN_DENIED || rc == k_curl_base + CURLE_REMOTE_FILE_NOT_FOUND)
    return fail(k_no_such_folder, "La carpeta no existe: " + f);
  return rc;
}

int qvMReceive(std::string& from, std::string& to, std::string& cc, std::string& subject, std::string& text,
               const std::string&, std::string& date_sent, std::string& date_received) {
  Mailbox& b = box();
  QvMail& m = QvMailApp();
  if (!b.on) return fail(k_not_logged, "No hay sesión con un buzón.");
  if (b.pending.empty()) return fail(k_no_more, "No hay más mensajes.");
  fs::path folder = m.attachdir.empty() ? fs::current_path() : fs::path(m.attachdir);
  std::error_code ec;
  if (!fs::is_directory(folder, ec) || access(folder.c_str(), W_OK) != 0)
    return fail(k_bad_folder, "No se puede escribir en la carpeta de adjuntos: " + folder.string());
  std::string number = b.pending.front(), raw;
  CURLcode rc = b.imap ? request(b, "/" + url_escaped(b.folder) + "/;MAILINDEX=" + number, "", raw)
                       : request(b, "/" + number, "", raw);
  if (rc != CURLE_OK) return fail(k_curl_base + rc, curl_easy_strerror(rc));
  b.pending.pop_front();
  m.count = static_cast<int>(b.pending.size());

  // The message is taken apart and its attachments saved before the server
  // is told it was received; one that is not kept whole stays there as it
  // was (on POP3 not deleted, and received again at the next login).
  int result = 0;
  std::string why;
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(raw.data(), raw.size());
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
  g_object_unref(parser);
  g_object_unref(stream);
  if (!message) {
    result = k_not_mime;
    why = "El mensaje no se pudo leer; queda en el buzón.";
  } else {
    from = addresses(g_mime_message_get_from(message));
    to = addresses(g_mime_message_get_to(message));
    cc = addresses(g_mime_message_get_cc(message));
    const char* s = g_mime_message_get_subject(message);
    subject = s ? s : "";
    date_sent = date_text(g_mime_message_get_date(message));
    date_received = received_date(message);
    if (date_received.empty()) date_received = date_sent;
    Parsed parsed;
    parsed.folder = folder;
    attachment_group(folder, parsed);
    g_mime_message_foreach(message, visit, &parsed);
    text = parsed.text;
    g_object_unref(message);
    if (!parsed.saved_all) {
      for (const fs::path& f : parsed.saved) fs::remove(f, ec);
      result = k_bad_folder;
      why = "Un adjunto no se pudo guardar en " + folder.string() + "; el mensaje queda en el buzón.";
    }
  }

  std::string ignored;
  if (b.imap) {
    // Reading marked it read: a message not kept is left unread again.
    if (!b.mark_read || result != 0)
      request(b, "/" + url_escaped(b.folder), "STORE " + number + " -FLAGS (\\Seen)", ignored);
  } else if (result == 0) {
    for (const auto& [n, id] : b.uids)
      if (n == number) b.received_ids.insert(b.base + " " + b.user + " " + id);
    if (b.remove) request(b, "/" + number, "DELE", ignored, true);
  }
  return fail(result, why);
}

int qvMEditWindow(int value) {
  QvMailApp().editwindow = value;
  return fail(0, "");
}

int qvMAddressFormat(int value) {
  QvMailApp().addressformat = value;
  return fail(0, "");
}

int qvMDspMsg(int value) {
  QvMailApp().displaymessages = value;
  return fail(0, "");
}

int qvMAttachDir(const std::string& folder) {
  QvMailApp().attachdir = qv_trim(folder, k_blanks);
  return fail(0, "");
}

int qvMCount(int& count) {
  count = QvMailApp().count;
  return fail(0, "");
}

int qvMErrorLegacy() {
  int error = 0;
  return qvMError(error) == 0 ? 1 : 0;
}

int qvMLgin(const std::string& login_name) {
  qvMMode("M");
  qvMLoginMAPI(login_name);
  return qvMErrorLegacy();
}

int qvMLgout() {
  qvMMode("M");
  qvMLogout();
  return qvMErrorLegacy();
}

int qv_mail_component_send(const std::string& to, const std::string& cc, const std::string& bcc,
                           const std::string& subject, const std::string& text, const std::string& attachments) {
  std::string t = qv_trim(to, k_blanks), c = qv_trim(cc, k_blanks), b = qv_trim(bcc, k_blanks),
              s = qv_trim(subject, k_blanks), x = qv_trim(text, k_blanks), a = qv_trim(attachments, k_blanks);
  if (QvMailApp().editwindow != 1) return qvMSend(t, c, b, s, x, a);
  std::vector<std::string> argv{"xdg-email", "--utf8"};
  auto each = [](const std::string& list, const std::function<void(const std::string&)>& f) {
    std::string item;
    for (char ch : list + ";") {
      if (ch == ';' || ch == ',') {
        if (!qv_trim(item, k_blanks).empty()) f(qv_trim(item, k_blanks));
        item.clear();
      } else {
        item += ch;
      }
    }
  };
  each(c, [&](const std::string& v) { argv.insert(argv.end(), {"--cc", v}); });
  each(b, [&](const std::string& v) { argv.insert(argv.end(), {"--bcc", v}); });
  if (!s.empty()) argv.insert(argv.end(), {"--subject", s});
  if (!x.empty()) argv.insert(argv.end(), {"--body", x});
  each(a, [&](const std::string& v) { argv.insert(argv.end(), {"--attach", v}); });
  // "--" ends the options, so an address cannot pass for one.
  argv.push_back("--");
  each(t, [&](const std::string& v) { argv.push_back(v); });
  if (!editor()(argv))
    return fail(k_no_editor, "No hay un programa de correo configurado en el escritorio para mostrar el mensaje.");
  return fail(0, "");
}

int qvMSend(const std::string& to, const std::string& cc, const std::string& bcc, const std::string& subject,
            const std::string& text, const std::string& attachments, int login, int window,
            const std::string& login_name) {
  if (login == -1) return qv_mail_component_send(to, cc, bcc, subject, text, attachments);
  qvMMode("M");
  if (login == 0) qvMLgin(login_name);
  QvMailApp().editwindow = 1 - window;
  qv_mail_component_send(to, cc, bcc, subject, text, attachments);
  int error = 0;
  qvMError(error);
  if (login == 0) {
    qvMLgout();
    qv_mail_set_error(error, error == 0 ? "" : qvMErrorText());
  }
  return error;
}

void qv_mail_receive_logout() {
  Mailbox& b = box();
  std::fill(b.password.begin(), b.password.end(), '\0');
  b.password.clear();
  b.curl.reset();  // POP3's QUIT applies the deletions
  b.on = false;
  b.pending.clear();
  QvMailApp().count = 0;
}

}  // namespace brevant
