// The office component: LibreOffice and its worker started through the
// runtime's program start, requests and answers over pipes.
#include "runtime/office/qvofficecomponent.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "runtime/support/operator.h"
#include "runtime/support/private_files.h"
#include "runtime/support/qvshell.h"
#include "runtime/support/settings.h"
#include "runtime/support/text.h"

namespace brevant {

extern const char* const k_office_worker_script;

namespace {

// Seconds a request may take before the worker counts as lost; the first
// start of LibreOffice with a new profile is the slowest.
constexpr int k_start_seconds = 120;
constexpr int k_request_seconds = 300;

constexpr const char* k_folder_prefix = "brevant-office-";

// The worker's answer that its office had ended before the request came:
// nothing of it was done (never a code of the objects' `error`).
constexpr int k_office_gone = -1;

std::string folder_base() {
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run && std::filesystem::is_directory(run)) return run;
  return std::filesystem::temp_directory_path().string();
}

// The profile LibreOffice is started on, as its command line names it.
std::string profile_url(const std::string& folder) { return qv_file_url(folder + "/profile"); }

// Ends the office processes left with the profile in `folder` (a program
// and its worker that were both killed): every process of this user whose
// command line names that profile.
void end_left_offices(const std::string& folder) {
  const std::string profile = profile_url(folder);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    // Read through the stream, which turns a process gone meanwhile into a
    // failed read instead of an exception.
    std::string cmdline;
    char chunk[4096];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) cmdline.append(chunk, static_cast<size_t>(in.gcount()));
    if (cmdline.find(profile) != std::string::npos) ::kill(std::atoi(name.c_str()), SIGKILL);
  }
}

// Removes the locks (".~lock.<name>#" beside each file) that the office
// on the profile in `folder` left beside the files its worker opened, as
// the worker lists them in the folder: the office and its worker were
// killed, and nothing else removes them. A lock of another office stays.
void remove_left_locks(const std::string& folder) {
  const std::string profile = profile_url(folder);
  std::ifstream journal(folder + "/documents");
  std::set<std::string> seen;
  for (std::string file; std::getline(journal, file);) {
    if (file.empty() || !seen.insert(file).second) continue;
    const std::filesystem::path path(file);
    const std::filesystem::path lock = path.parent_path() / (".~lock." + path.filename().string() + "#");
    std::ifstream in(lock, std::ios::binary);
    std::string content;
    char chunk[4096];
    while (content.size() < 65536 && (in.read(chunk, sizeof chunk) || in.gcount() > 0))
      content.append(chunk, static_cast<size_t>(in.gcount()));
    if (content.find("," + profile + ";") == std::string::npos &&
        content.find("," + profile + "/;") == std::string::npos)
      continue;
    std::error_code ec;
    std::filesystem::remove(lock, ec);
  }
}

// Removes the private folders of programs that are gone ("brevant-office-"
// followed by the program's process id), with any office left on them.
// Only this user's own folders are touched; a live process id keeps its
// folder.
void remove_left_folders(const std::string& base) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(k_folder_prefix, 0) != 0) continue;
    const std::string rest = name.substr(std::strlen(k_folder_prefix));
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789") != dash) continue;
    struct stat st{};
    if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    const long pid = std::atol(rest.substr(0, dash).c_str());
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    end_left_offices(entry.path().string());
    remove_left_locks(entry.path().string());
    std::filesystem::remove_all(entry.path(), ec);
  }
}

// The run's private folder, named after this process, so that a later run
// knows it for a leftover once this process is gone.
std::string private_folder() {
  const std::string base = folder_base();
  remove_left_folders(base);
  std::string templ = base + "/" + k_folder_prefix + std::to_string(::getpid()) + "-XXXXXX";
  if (!mkdtemp(templ.data())) return "";
  return templ;
}

// Waits up to `seconds` for the process to end; true when it did (its
// status in `status`, 0 when it was reaped elsewhere).
bool reap(int pid, double seconds, int* status = nullptr) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  for (;;) {
    int st = 0;
    pid_t r = waitpid(pid, &st, WNOHANG);
    if (status) *status = r == pid ? st : 0;
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::string number_text(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

OfficeValue value_of(const std::string& kind, const std::string& text) {
  if (kind == "n") return std::strtod(text.c_str(), nullptr);
  if (kind == "s") return text;
  return std::monostate{};
}

std::string kind_of(const OfficeValue& v, std::string& text) {
  if (const auto* d = std::get_if<double>(&v)) {
    text = number_text(*d);
    return "n";
  }
  if (const auto* s = std::get_if<std::string>(&v)) {
    text = *s;
    return "s";
  }
  text.clear();
  return "e";
}

}  // namespace

OfficeProcess& OfficeProcess::instance() {
  static OfficeProcess process;
  return process;
}

OfficeProcess::~OfficeProcess() { stop(); }

int OfficeProcess::start(std::string& text) {
  // A worker that died leaves a broken pipe: the write reports it instead of
  // ending the program.
  struct sigaction old{};
  if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
  template_.clear();  // a new worker has none
  dir_ = private_folder();
  if (dir_.empty()) {
    text = "no private folder for LibreOffice's profile";
    return k_office_no_office;
  }
  std::string pipe = "brevant_office_" + std::to_string(getpid()) + "_" + std::filesystem::path(dir_).filename().string();
  // The system's Python, which carries the UNO bridge of the installed
  // LibreOffice (another Python on the PATH would not have it). The worker
  // starts LibreOffice and ends it with itself; it stands in a process group
  // of its own and watches this process, so the office ends however this
  // program or its group ends.
  if (!qv_spawn_piped({"/usr/bin/python3", "-c", k_office_worker_script, pipe, std::to_string(getpid()), dir_,
                       profile_url(dir_), std::to_string(next_handle_)},
                      worker_, to_, from_, true)) {
    text = "the office worker (python3-uno) could not be started";
    stop();
    return k_office_no_office;
  }
  std::string line;
  if (!read_line(line)) {
    text = "the office worker ended while LibreOffice started";
    stop();
    return k_office_no_office;
  }
  auto answer = qv_fields_of(line);
  if (answer[0] != "ok") {
    text = answer.size() > 2 ? answer[2] : line;
    stop();
    return k_office_no_office;
  }
  return 0;
}

bool OfficeProcess::read_line(std::string& line) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(running() ? k_request_seconds : k_start_seconds);
  for (;;) {
    size_t nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{from_, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    char buf[65536];
    ssize_t n = ::read(from_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer_.append(buf, static_cast<size_t>(n));
  }
}

bool OfficeProcess::worker_alive() const {
  if (worker_ <= 0) return false;
  // Seen without reaping it: stop() reaps it and reads how it ended.
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(worker_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
    return false;
  // Killed, its threads still ending: a zombie not yet to be waited for.
  std::ifstream stat("/proc/" + std::to_string(worker_) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t paren = line.rfind(')');
  return paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] != 'Z';
}

int OfficeProcess::call(const std::vector<std::string>& request, std::vector<std::string>& out, std::string& text) {
  // A worker or an office that ended while nothing was asked of it is
  // started again, and the request goes to the new one: it had done
  // nothing yet. Once: a new office that is gone at once fails the call.
  for (int attempt = 0;; ++attempt) {
    int rc = send(request, out, text);
    if (rc != k_office_gone || attempt > 0) return rc == k_office_gone ? k_office_lost : rc;
  }
}

int OfficeProcess::send(const std::vector<std::string>& request, std::vector<std::string>& out, std::string& text) {
  out.clear();
  text.clear();
  if (running() && !worker_alive()) stop();
  if (!running()) {
    if (int rc = start(text)) return rc;
  }
  std::string line;
  for (size_t i = 0; i < request.size(); ++i) line += (i ? "\t" : "") + qv_field_escaped(request[i]);
  line += '\n';
  size_t sent = 0;
  while (sent < line.size()) {
    ssize_t n = ::write(to_, line.data() + sent, line.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string answer_line;
  if (sent < line.size() || !read_line(answer_line)) {
    text = "the office worker was lost";
    stop();
    return k_office_lost;
  }
  auto answer = qv_fields_of(answer_line);
  if (answer[0] == "ok") {
    out.assign(answer.begin() + 1, answer.end());
    // Handles are never reused within the run, by a later office either.
    if (request[0] == "open" && !out.empty()) next_handle_ = std::max(next_handle_, std::atol(out[0].c_str()) + 1);
    return 0;
  }
  int code = answer.size() > 1 ? std::atoi(answer[1].c_str()) : k_office_lost;
  text = answer.size() > 2 ? answer[2] : answer_line;
  if (answer[0] == "gone") {
    stop();
    return k_office_gone;
  }
  // LibreOffice ended under the worker, which ended with it: the next call
  // starts both again, as after a lost worker.
  if (answer[0] == "ended") stop();
  return code ? code : k_office_lost;
}

int OfficeProcess::ensure(std::string& text) {
  text.clear();
  if (running() && !worker_alive()) stop();
  return running() ? 0 : start(text);
}

void OfficeProcess::stop() {
  bool ended = true;  // the worker said the office was ended
  if (worker_ > 0) {
    static const char quit[] = "quit\n";
    if (to_ >= 0 && ::write(to_, quit, sizeof quit - 1) < 0) {
      // A worker that is already gone needs no quit.
    }
    if (to_ >= 0) ::close(to_);
    int status = 0;
    if (!reap(worker_, 30, &status)) {
      ::kill(worker_, SIGKILL);
      reap(worker_, 5);
      ended = false;
    } else {
      ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
  }
  if (from_ >= 0) ::close(from_);
  to_ = from_ = -1;
  worker_ = -1;
  buffer_.clear();
  if (!dir_.empty()) {
    if (!ended) {
      end_left_offices(dir_);  // a worker that was killed left its office
      remove_left_locks(dir_);  // and the locks of its documents
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    dir_.clear();
  }
}

// ---------------------------------------------------------------------------

int OfficeObject::request(const std::vector<std::string>& req, std::vector<std::string>* out) {
  std::vector<std::string> values;
  error = OfficeProcess::instance().call(req, values, error_text);
  if (out) *out = std::move(values);
  return said();
}

int OfficeObject::said() {
  if (error && displaymessages == 1)
    op().message_box(error_text, "LibreOffice", Icon::Exclamation, Buttons::Ok, Answer::Ok);
  return error;
}

int OfficeObject::store(std::vector<std::string> req) {
  // The office writes into a file of the run's private folder; that file
  // then takes the document's name whole, as every file of the system is
  // replaced: the file there stays as it was until then, and a link at
  // the name is replaced, never written through.
  OfficeProcess& office = OfficeProcess::instance();
  if ((error = office.ensure(error_text))) return said();
  static long stores = 0;
  const std::string into = office.private_dir() + "/store-" + std::to_string(++stores);
  req.push_back(into);
  std::vector<std::string> out;
  if (request(req, &out) == 0) {
    const std::string target = out.empty() ? "" : out[0];
    std::ifstream in(into, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (target.empty() || !in.is_open() || in.bad()) {
      error = k_office_save;
      error_text = "cannot save " + target + ": the office wrote nothing";
    } else if (std::string why; !replace_file(target, bytes, 0666, why)) {
      error = k_office_save;
      error_text = "cannot save " + target + ": " + why;
    }
    said();
  }
  std::error_code ec;
  std::filesystem::remove(into, ec);
  return error;
}

int OfficeObject::set_readonly(int value) { return request({"set", "readonly", std::to_string(value)}); }
int OfficeObject::set_template(const std::string& file) {
  if (request({"set", "template", file}) == 0) OfficeProcess::instance().set_template_file(file);
  return error;
}
// Only this process shows the messages; the last error stays as it was.
int OfficeObject::set_displaymessages(int value) {
  displaymessages = value;
  return error;
}

int OfficeObject::open_document(const std::string& file, long& handle, const std::string& delimiter) {
  // The file the worker reads the document from, as it chooses it: the file
  // when it is there, else the template when one is set. Whether its macros
  // may run is judged here and now; the worker holds to the verdict only
  // when the file it reads is the one judged.
  struct stat st {};
  const std::string& source = ::stat(file.c_str(), &st) == 0 ? file : OfficeProcess::instance().template_file();
  TrustedDocument trust;
  if (!source.empty()) trust = trusted_document(source);
  std::vector<std::string> out;
  if (request({"open", kind_, file, delimiter, trust.real, trust.refused}, &out)) return error;
  handle = out.empty() ? 0 : std::atol(out[0].c_str());
  return 0;
}

int OfficeObject::close(long h) { return request({"close", std::to_string(h)}); }
int OfficeObject::hide(long h) { return request({"visible", std::to_string(h), "0"}); }
int OfficeObject::save(long h) { return store({"save", std::to_string(h)}); }
int OfficeObject::clear(long h) { return request({"clear", std::to_string(h)}); }

int OfficeObject::show(long h) {
  std::vector<std::string> out;
  if (request({"visible", std::to_string(h), "1"}, &out)) return error;
  std::string name = out.empty() || out[0].empty() ? "documento" : std::filesystem::path(out[0]).filename().string();
  if (std::filesystem::path(name).extension().empty()) name += kind_ == std::string("calc") ? ".ods" : ".odt";
  std::string copy = OfficeProcess::instance().private_dir() + "/" + std::to_string(h) + "-" + name;
  if (store({"saveas", std::to_string(h), copy, "", ""})) return error;
  if (!op().open_url("file://" + copy)) {
    error = k_office_show;
    error_text = "the desktop could not show " + copy;
  }
  return error;
}

int OfficeObject::printout(long h, int preview, int background) {
  if (preview != 1) return request({"print", std::to_string(h), "", background == 1 ? "0" : "1"});
  std::string pdf = OfficeProcess::instance().private_dir() + "/" + std::to_string(h) + "-vista.pdf";
  if (store({"saveas", std::to_string(h), pdf, "pdf", ""})) return error;
  if (!op().open_url("file://" + pdf)) {
    error = k_office_show;
    error_text = "the desktop could not show " + pdf;
  }
  return error;
}

int OfficeObject::runmacro(long h, const std::string& macro, const std::vector<OfficeValue>& arguments) {
  std::string name = macro, location = "document";
  if (name.rfind("app:", 0) == 0) {
    name = name.substr(4);
    location = "application";
  }
  // A document's macros run only when it was read from a trusted folder
  // (judged at its opening); the worker refuses the others before it
  // touches the document's scripts.
  std::vector<std::string> req = {"macro", std::to_string(h), location, name};
  for (const OfficeValue& v : arguments) {
    std::string text;
    std::string kind = kind_of(v, text);
    req.push_back((kind == "n" ? "n" : "s") + text);
  }
  std::vector<std::string> out;
  macroreturnvalue = std::monostate{};
  if (request(req, &out)) return error;
  if (out.size() >= 2) macroreturnvalue = value_of(out[0], out[1]);
  return 0;
}

std::string OfficeObject::document(long h) {
  std::vector<std::string> out;
  if (request({"path", std::to_string(h)}, &out) || out.empty()) return "";
  return out[0];
}

// ---------------------------------------------------------------------------

int QvExcel::set_autofit(int value) {
  autofit = value;
  return request({"set", "autofit", std::to_string(value)});
}

int QvExcel::set_delimiter(const std::string& value) {
  delimiter = value;
  return request({"set", "delimiter", value});
}

int QvExcel::open(const std::string& file, long& handle) { return open_document(file, handle, delimiter); }

int QvExcel::get(long h, int row, int column) {
  std::vector<std::string> out;
  lastvalue = std::monostate{};
  if (request({"get", std::to_string(h), std::to_string(row), std::to_string(column)}, &out)) return error;
  if (out.size() >= 2) lastvalue = value_of(out[0], out[1]);
  return 0;
}

int QvExcel::getformat(long h, int row, int column, long& colour, std::string& font, double& size) {
  std::vector<std::string> out;
  if (request({"getformat", std::to_string(h), std::to_string(row), std::to_string(column)}, &out)) return error;
  if (out.size() >= 3) {
    colour = std::atol(out[0].c_str());
    font = out[1];
    size = std::strtod(out[2].c_str(), nullptr);
  }
  return 0;
}

int QvExcel::put(long h, int row, int column, const OfficeValue& value) {
  std::string text;
  std::string kind = kind_of(value, text);
  if (kind == "s" && !text.empty() && text[0] == '=') kind = "f";
  return request({"put", std::to_string(h), std::to_string(row), std::to_string(column), kind, text});
}

int QvExcel::putformat(long h, int row, int column, int height, int width, long colour, const std::string& font,
                       double size) {
  return request({"putformat", std::to_string(h), std::to_string(row), std::to_string(column), std::to_string(height),
                  std::to_string(width), std::to_string(colour), font, number_text(size)});
}

int QvExcel::type(long h, int row, int column, int& type) {
  std::vector<std::string> out;
  if (request({"type", std::to_string(h), std::to_string(row), std::to_string(column)}, &out)) return error;
  type = out.empty() ? 0 : std::atoi(out[0].c_str());
  return 0;
}

int QvExcel::selectsheet(long h, const std::string& sheet) { return request({"selectsheet", std::to_string(h), sheet}); }
int QvExcel::renamesheet(long h, const std::string& name) { return request({"renamesheet", std::to_string(h), name}); }

int QvExcel::putrow(long h, int row, int column, const std::vector<Cell>& cells) {
  std::vector<std::string> req = {"putrow", std::to_string(h), std::to_string(row), std::to_string(column)};
  for (const Cell& c : cells) {
    req.push_back(std::string(1, c.kind));
    req.push_back(c.value);
  }
  return request(req);
}

int QvExcel::bold(long h, int row, int column, int height, int width, bool on) {
  return request({"putformat", std::to_string(h), std::to_string(row), std::to_string(column), std::to_string(height),
                  std::to_string(width), "-1", "", "-1", on ? "1" : "0"});
}

int QvExcel::fitcolumns(long h, int first, int last) {
  return request({"fitcolumns", std::to_string(h), std::to_string(first), std::to_string(last)});
}

std::vector<std::string> QvExcel::sheets(long h) {
  std::vector<std::string> out;
  request({"sheets", std::to_string(h)}, &out);
  return out;
}

std::string QvExcel::formula(long h, int row, int column) {
  std::vector<std::string> out;
  if (request({"formula", std::to_string(h), std::to_string(row), std::to_string(column)}, &out) || out.empty()) return "";
  return out[0];
}

int QvExcel::saveas(long h, const std::string& file, const std::string& type) {
  return store({"saveas", std::to_string(h), file, type, ""});
}

int QvExcel::datapilot(long h, const Pilot& p, PilotPlace* place) {
  auto n = [](int v) { return std::to_string(v); };
  auto b = [](bool v) { return std::string(v ? "1" : "0"); };
  const std::string sep = "\x1f";
  std::vector<std::string> req = {"datapilot",    std::to_string(h), p.sheet,        p.name,      p.source,
                                  n(p.first_row), n(p.first_column), n(p.last_row), n(p.last_column), n(p.at_row - 1),
                                  n(p.grand),     b(p.autoformat),   b(p.freeze),    n(p.autofit_depth)};
  for (const PilotField& f : p.fields)
    req.push_back("f" + sep + f.name + sep + n(f.orientation) + sep + n(f.function) + sep + b(f.subtotals) + sep +
                  b(f.page_break) + sep + b(f.descending));
  for (const PilotSetting& s : p.settings)
    req.push_back("s" + sep + s.field + sep + n(s.kind) + sep + s.text + sep + b(s.flag) + sep + s.item);
  std::vector<std::string> out;
  int rc = request(req, &out);
  if (rc == 0 && place && out.size() >= 4)
    *place = {std::atoi(out[0].c_str()), std::atoi(out[1].c_str()), std::atoi(out[2].c_str()), std::atoi(out[3].c_str())};
  return rc;
}

std::vector<std::string> QvExcel::datapilots(long h) {
  std::vector<std::string> out;
  request({"datapilots", std::to_string(h)}, &out);
  return out;
}

std::vector<std::string> QvExcel::datapilotfields(long h, const std::string& name) {
  std::vector<std::string> out;
  request({"datapilotfields", std::to_string(h), name}, &out);
  return out;
}

int QvExcel::refresh(long h) { return request({"refresh", std::to_string(h)}); }

int QvExcel::freeze(long h, const std::string& sheet, int row, int column) {
  return request({"freeze", std::to_string(h), sheet, std::to_string(row), std::to_string(column)});
}

// ---------------------------------------------------------------------------

int QvWord::open(const std::string& file, long& handle) { return open_document(file, handle); }

int QvWord::put(long h, const std::string& text, int append) {
  return request({"puttext", std::to_string(h), text, std::to_string(append)});
}

int QvWord::get(long h, std::string& text) {
  std::vector<std::string> out;
  if (request({"gettext", std::to_string(h)}, &out)) return error;
  text = out.empty() ? "" : out[0];
  return 0;
}

int QvWord::replace(long h, const std::string& old_text, const std::string& new_text, int match_case, int whole_word,
                    int* count) {
  std::vector<std::string> out;
  if (request({"replace", std::to_string(h), old_text, new_text, std::to_string(match_case), std::to_string(whole_word)},
              &out))
    return error;
  if (count) *count = out.empty() ? 0 : std::atoi(out[0].c_str());
  return 0;
}

int QvWord::saveas(long h, const std::string& file, const std::string& type, int dos_text, int line_breaks) {
  std::string options;
  std::string t = type;
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Character set, line end, font, language, byte-order mark.
  if (t == "txt") options = std::string(dos_text == 1 ? "IBM_850" : "UTF8") + (line_breaks == 1 ? ",CRLF" : ",LF") + ",,,false";
  return store({"saveas", std::to_string(h), file, t, options});
}

int QvWord::spellcheck(long h, int* unknown) {
  std::vector<std::string> out;
  if (request({"spellcheck", std::to_string(h), "es_ES"}, &out)) return error;
  if (unknown) *unknown = out.empty() ? 0 : std::atoi(out[0].c_str());
  return 0;
}

}  // namespace brevant
