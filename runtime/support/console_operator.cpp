// Console operator: time-stamped status lines, keys from the terminal or from
// piped input, questions answered with single keys.
#include "runtime/support/console_operator.h"

#include <poll.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "runtime/support/datetime.h"
#include "runtime/support/stop_signal.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

// The terminal's settings before the first console operator changed them,
// restored at exit as well, so a program that ends without unwinding does
// not leave the terminal without echo.
struct SavedTerminal {
  std::mutex mutex;
  int fd = -1;
  termios settings{};
};

SavedTerminal& saved_terminal() {
  static SavedTerminal s;
  return s;
}

void restore_terminal(int only_fd) {
  SavedTerminal& s = saved_terminal();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.fd < 0 || (only_fd >= 0 && s.fd != only_fd)) return;
  tcsetattr(s.fd, TCSANOW, &s.settings);
  s.fd = -1;
}

extern "C" void restore_terminal_at_exit() { restore_terminal(-1); }

// Each answer's word and the key that gives it.
struct AnswerWords {
  Answer answer;
  const char* label;
  const char* key;
};
constexpr AnswerWords k_answer_words[] = {
    {Answer::Ok, "Aceptar", "A"},   {Answer::Cancel, "Cancelar", "C"}, {Answer::Abort, "Anular", "B"},
    {Answer::Retry, "Reintentar", "R"}, {Answer::Ignore, "Omitir", "O"}, {Answer::Yes, "Sí", "S"},
    {Answer::No, "No", "N"},
};

const AnswerWords* words_of(Answer a) {
  for (const AnswerWords& w : k_answer_words)
    if (w.answer == a) return &w;
  return nullptr;
}

const char* answer_label(Answer a) { return words_of(a) ? words_of(a)->label : ""; }
const char* answer_key(Answer a) { return words_of(a) ? words_of(a)->key : ""; }

// The key choices of a box, shown to the operator.
const char* choices(Buttons b) {
  switch (b) {
    case Buttons::Ok: return "Enter";
    case Buttons::OkCancel: return "A/C";
    case Buttons::AbortRetryIgnore: return "B/R/O";
    case Buttons::YesNoCancel: return "S/N/C";
    case Buttons::YesNo: return "S/N";
    case Buttons::RetryCancel: return "R/C";
  }
  return "";
}

// The answer a key gives in a box, or nullopt-like Answer{0} for a key that
// does not answer. Y is taken for Yes as well as S; Esc cancels where Cancel
// is a choice.
int answer_for_key(Buttons b, int key, Answer default_answer) {
  int k = key >= 0 && key < 256 ? std::toupper(key) : key;
  if (key == '\n' || key == '\r') return static_cast<int>(default_answer);
  switch (b) {
    case Buttons::Ok:
      return static_cast<int>(Answer::Ok);
    case Buttons::OkCancel:
      if (k == 'A' || k == 'O') return static_cast<int>(Answer::Ok);
      if (k == 'C' || key == k_key_esc) return static_cast<int>(Answer::Cancel);
      return 0;
    case Buttons::AbortRetryIgnore:
      if (k == 'B') return static_cast<int>(Answer::Abort);
      if (k == 'R') return static_cast<int>(Answer::Retry);
      if (k == 'O' || k == 'I') return static_cast<int>(Answer::Ignore);
      return 0;
    case Buttons::YesNoCancel:
    case Buttons::YesNo:
      if (k == 'S' || k == 'Y') return static_cast<int>(Answer::Yes);
      if (k == 'N') return static_cast<int>(Answer::No);
      if (b == Buttons::YesNoCancel && (k == 'C' || key == k_key_esc))
        return static_cast<int>(Answer::Cancel);
      return 0;
    case Buttons::RetryCancel:
      if (k == 'R') return static_cast<int>(Answer::Retry);
      if (k == 'C' || key == k_key_esc) return static_cast<int>(Answer::Cancel);
      return 0;
  }
  return 0;
}

std::string time_stamp() {
  DateTime t = clock().now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", t.date.day, t.date.month,
                t.date.year, t.hour, t.minute, t.second);
  return buf;
}

// A box's text breaks its lines with a carriage return, which on a terminal
// would send the cursor back over the start of the question: a new line.
// The box's lines, each as it may be shown on a terminal (a queued text in
// a message never drives it), without the blanks a padded name leaves at
// their ends.
std::string box_line(const std::string& text, const std::string& title) {
  std::string shown, line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      shown += qv_visible(qv_rtrim(line)) + '\n';
      line.clear();
    } else {
      line += text[i];
    }
  }
  shown += qv_visible(qv_rtrim(line));
  return title.empty() ? shown : qv_visible(title) + ": " + shown;
}

// Writes the whole text; false (errno saying why) when the file takes no
// more.
bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

ConsoleOperator::ConsoleOperator(int input_fd, int output_fd, int error_fd)
    : in_(input_fd), out_(output_fd), err_(error_fd) {
  struct stat o {}, e {};
  if (::fstat(out_, &o) == 0 && ::fstat(err_, &e) == 0 && o.st_dev == e.st_dev && o.st_ino == e.st_ino) err_ = -1;
  termios t{};
  if (isatty(in_) && tcgetattr(in_, &t) == 0) {
    terminal_ = true;
    SavedTerminal& s = saved_terminal();
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      if (s.fd < 0) {
        s.fd = in_;
        s.settings = t;
      }
    }
    static std::once_flag at_exit;
    std::call_once(at_exit, [] { std::atexit(restore_terminal_at_exit); });
    // Keys without Enter and without echo; Ctrl-C still raises SIGINT.
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(in_, TCSANOW, &t);
  }
}

ConsoleOperator::~ConsoleOperator() {
  if (terminal_) restore_terminal(in_);
}

void ConsoleOperator::write_out(const std::string& text) {
  if (write_all(out_, text)) {
    out_failed_ = false;
    return;
  }
  const int why = errno;
  if (!out_failed_)
    write_all(err_ >= 0 ? err_ : STDERR_FILENO, time_stamp() + " No se puede escribir en la salida (" +
                                                    std::strerror(why) + "): sus líneas se pierden, el demonio sigue\n");
  out_failed_ = true;
}

void ConsoleOperator::write_err(const std::string& text) {
  if (err_ >= 0) write_all(err_, text);
}

void ConsoleOperator::status(const std::string& text) {
  // Clearing the status line has no meaning on a scrolling console; the
  // blanks a padded name leaves at the end of a line go.
  const std::string line = qv_rtrim(text);
  if (line.empty()) return;
  write_out(time_stamp() + " " + qv_visible(line) + "\n");
}

void ConsoleOperator::add_bytes(const unsigned char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // An escape sequence that came in one piece (an arrow or function key) is
    // dropped whole; a lone Esc is a key.
    if (b[i] == k_key_esc && i + 1 < n && (b[i + 1] == '[' || b[i + 1] == 'O')) {
      size_t j = i + 2;
      if (b[i + 1] == '[') {
        while (j < n && !(b[j] >= 0x40 && b[j] <= 0x7E)) ++j;
      }
      i = j < n ? j : n - 1;
      continue;
    }
    keys_.push_back(b[i]);
  }
}

void ConsoleOperator::wait_input(int ms) {
  if (eof_) {
    if (ms > 0) ::poll(nullptr, 0, ms);
    return;
  }
  pollfd p{in_, POLLIN, 0};
  int r = ::poll(&p, 1, ms);
  if (r <= 0) return;  // timeout, or a signal woke us up
  if (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
    unsigned char buf[64];
    ssize_t n = ::read(in_, buf, sizeof buf);
    if (n > 0) add_bytes(buf, static_cast<size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN)) eof_ = true;
  }
}

int ConsoleOperator::poll_key(double seconds) {
  using std::chrono::steady_clock;
  auto deadline = steady_clock::now() + std::chrono::duration_cast<steady_clock::duration>(
                                            std::chrono::duration<double>(seconds > 0 ? seconds : 0));
  bool looked = false;
  for (;;) {
    if (stop_requested()) return k_key_stop;
    if (!keys_.empty()) {
      int k = keys_.front();
      keys_.pop_front();
      return k;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
    if (looked && left.count() <= 0) return k_key_none;
    looked = true;
    // Short slices, so a stop request is seen even where no signal woke us.
    wait_input(static_cast<int>(left.count() > 100 ? 100 : left.count() < 0 ? 0 : left.count()));
  }
}

Answer ConsoleOperator::take_default(const std::string& line, Answer default_answer,
                                     const std::string& why) {
  write_out(time_stamp() + " " + line + " -> " + answer_label(default_answer) + " (" + why +
            ": respuesta por defecto)\n");
  return default_answer;
}

Answer ConsoleOperator::message_box(const std::string& text, const std::string& title, Icon icon,
                                    Buttons buttons, Answer default_answer) {
  std::string line = box_line(text, title);
  // An error box: a supervisor that keeps only the error output sees it.
  if (buttons == Buttons::Ok && (icon == Icon::Stop || icon == Icon::Exclamation))
    write_err(time_stamp() + " " + line + "\n");
  if (stop_requested()) return take_default(line, default_answer, "detención pedida");
  if (!terminal_) return take_default(line, default_answer, "sin terminal");

  // Keys typed before the question must not answer it.
  keys_.clear();
  tcflush(in_, TCIFLUSH);
  std::string hint = std::string("[") + choices(buttons);
  if (buttons != Buttons::Ok) hint += std::string(", Enter = ") + answer_key(default_answer);
  hint += "] ";
  write_out("\n" + line + " " + hint);
  for (;;) {
    if (stop_requested()) {
      write_out("\n");
      return take_default(line, default_answer, "detención pedida");
    }
    if (eof_) {
      write_out("\n");
      return take_default(line, default_answer, "fin de la entrada");
    }
    if (keys_.empty()) {
      wait_input(100);
      continue;
    }
    int key = keys_.front();
    keys_.pop_front();
    int a = answer_for_key(buttons, key, default_answer);
    if (a == 0) continue;
    Answer answer = static_cast<Answer>(a);
    write_out(std::string(answer_label(answer)) + "\n");
    return answer;
  }
}

}  // namespace brevant
