#include "runtime/support/console_operator.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "runtime/support/datetime.h"
#include "runtime/support/stop_signal.h"

using namespace brevant;
using namespace std::chrono_literals;

namespace {

using Steady = std::chrono::steady_clock;

double seconds_since(Steady::time_point t) {
  return std::chrono::duration<double>(Steady::now() - t).count();
}

void put(int fd, const std::string& s) { ASSERT_EQ(::write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size())); }

// Reads what is there (waiting up to `timeout`) until `until` shows up.
std::string read_until(int fd, const std::string& until, std::chrono::milliseconds timeout = 3000ms) {
  std::string got;
  auto end = Steady::now() + timeout;
  while (Steady::now() < end && (until.empty() || got.find(until) == std::string::npos)) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) {
      char buf[256];
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
  }
  return got;
}

// A pseudo-terminal: the operator works on the slave side, the test types and
// reads on the master side.
struct Pty {
  int master = -1, slave = -1;
  Pty() {
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  }
  ~Pty() {
    ::close(master);
    ::close(slave);
  }
};

struct Pipe {
  int r = -1, w = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    r = fds[0];
    w = fds[1];
  }
  void close_write() {
    if (w >= 0) ::close(w);
    w = -1;
  }
  ~Pipe() {
    ::close(r);
    close_write();
  }
};

struct ConsoleTest : ::testing::Test {
  std::shared_ptr<Clock> previous =
      set_clock(std::make_shared<ManualClock>(DateTime(Date(2024, 3, 5), 8, 7, 6)));
  void TearDown() override {
    set_clock(previous);
    clear_stop();
  }
};

}  // namespace

TEST_F(ConsoleTest, TerminalKeysWithoutEnterOrEcho) {
  Pty pty;
  {
    ConsoleOperator con(pty.slave, pty.slave);
    ASSERT_TRUE(con.terminal());
    std::thread typist([&] {
      std::this_thread::sleep_for(100ms);
      put(pty.master, "a");
      std::this_thread::sleep_for(400ms);
      put(pty.master, "b");
      std::this_thread::sleep_for(300ms);
      put(pty.master, "\x1b[A");  // an arrow key: dropped whole
      put(pty.master, "6");
      std::this_thread::sleep_for(300ms);
      put(pty.master, "\x1b");  // a lone Esc
    });
    auto t0 = Steady::now();
    EXPECT_EQ(con.poll_key(3), 'a');
    EXPECT_LT(seconds_since(t0), 1.0) << "a key ends the wait without Enter";
    EXPECT_EQ(con.poll_key(0), k_key_none);
    auto t1 = Steady::now();
    EXPECT_EQ(con.poll_key(0.15), k_key_none);
    EXPECT_GE(seconds_since(t1), 0.14);
    EXPECT_EQ(con.poll_key(3), 'b');
    EXPECT_EQ(con.poll_key(3), '6');
    EXPECT_EQ(con.poll_key(3), k_key_esc);
    typist.join();
    // Nothing typed was echoed on the terminal.
    std::string shown = read_until(pty.master, "", 200ms);
    EXPECT_EQ(shown.find('a'), std::string::npos) << shown;
    EXPECT_EQ(shown.find('b'), std::string::npos) << shown;
  }
  termios t{};
  ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
  EXPECT_TRUE(t.c_lflag & ICANON) << "the terminal's mode is restored";
  EXPECT_TRUE(t.c_lflag & ECHO);
}

TEST_F(ConsoleTest, TerminalQuestions) {
  struct Case {
    const char* name;
    Answer default_answer;
    std::string typed_ahead;  // typed before the question; must not answer it
    std::string keys;         // typed after the prompt shows
    Answer want;
    const char* want_shown;
  } cases[] = {
      {"N answers No", Answer::Yes, "", "qn", Answer::No, "No"},
      {"Enter takes the default Yes", Answer::Yes, "", "\n", Answer::Yes, "Sí"},
      {"Enter takes the default No", Answer::No, "", "\r", Answer::No, "No"},
      {"lower-case s", Answer::No, "", "s", Answer::Yes, "Sí"},
      {"Y is Yes too", Answer::No, "", "Y", Answer::Yes, "Sí"},
      {"keys typed ahead are dropped", Answer::Yes, "n", "\n", Answer::Yes, "Sí"},
  };
  for (const Case& c : cases) {
    Pty pty;
    ConsoleOperator con(pty.slave, pty.slave);
    if (!c.typed_ahead.empty()) {
      put(pty.master, c.typed_ahead);
      std::this_thread::sleep_for(50ms);
    }
    std::string shown;
    std::thread answerer([&] {
      shown = read_until(pty.master, "] ");
      std::this_thread::sleep_for(100ms);
      put(pty.master, c.keys);
      shown += read_until(pty.master, "\n");
    });
    // The daemon's question breaks its line with a carriage return, which
    // must not send the cursor back over the question.
    Answer a = con.message_box("Este Programa no debe ser Detenido\rContinuar ?", "Demonio", Icon::Question,
                               Buttons::YesNo, c.default_answer);
    answerer.join();
    EXPECT_EQ(a, c.want) << c.name;
    EXPECT_NE(shown.find("Demonio: Este Programa no debe ser Detenido"), std::string::npos) << c.name << ": " << shown;
    EXPECT_NE(shown.find("Continuar ?"), std::string::npos) << c.name << ": " << shown;
    EXPECT_EQ(shown.find('\r'), shown.find("\r\n")) << c.name << ": a bare carriage return in " << shown;
    EXPECT_NE(shown.find(c.want_shown), std::string::npos) << c.name << ": " << shown;
  }
}

TEST_F(ConsoleTest, StatusLinesCarryATimeStamp) {
  Pipe out;
  Pipe in;
  ConsoleOperator con(in.r, out.w);
  EXPECT_FALSE(con.terminal());
  con.status("El Demonio Despierta . . .");
  con.status("");
  con.status("El Demonio Descansa . . .");
  // A padded name at a line's end leaves no blanks there; a line of blanks is none.
  con.status("El Demonio registrado en el Puesto CAJA7     ");
  con.status("   ");
  out.close_write();
  EXPECT_EQ(read_until(out.r, "", 300ms),
            "05/03/2024 08:07:06 El Demonio Despierta . . .\n"
            "05/03/2024 08:07:06 El Demonio Descansa . . .\n"
            "05/03/2024 08:07:06 El Demonio registrado en el Puesto CAJA7\n");
}

TEST_F(ConsoleTest, PipedBytesAreKeysAndEndOfInputIsNoKey) {
  Pipe in;
  Pipe out;
  ConsoleOperator con(in.r, out.w);
  std::thread script([&] {
    std::this_thread::sleep_for(200ms);
    put(in.w, "66");
    std::this_thread::sleep_for(200ms);
    in.close_write();
  });
  auto t0 = Steady::now();
  EXPECT_EQ(con.poll_key(5), '6');
  EXPECT_LT(seconds_since(t0), 2.0) << "piped bytes end a wait";
  EXPECT_EQ(con.poll_key(0), '6');
  script.join();
  // End of input: no key, and a wait still takes its time (a daemon fed by a
  // finished script must not spin through its rests).
  auto t1 = Steady::now();
  EXPECT_EQ(con.poll_key(0.3), k_key_none);
  EXPECT_GE(seconds_since(t1), 0.28);
  EXPECT_EQ(con.poll_key(0), k_key_none);
}

TEST_F(ConsoleTest, WithoutTerminalQuestionsTakeTheirDefault) {
  Pipe in;
  Pipe out;
  ConsoleOperator con(in.r, out.w);
  put(in.w, "n");
  EXPECT_EQ(con.message_box("Continuar ?", "Demonio", Icon::Question, Buttons::YesNo, Answer::Yes),
            Answer::Yes);
  EXPECT_EQ(con.message_box("Registro reservado por otro", "", Icon::Exclamation, Buttons::Ok,
                            Answer::Ok),
            Answer::Ok);
  // The piped byte is still a key: questions do not read the input.
  EXPECT_EQ(con.poll_key(1), 'n');
  out.close_write();
  std::string shown = read_until(out.r, "", 300ms);
  EXPECT_NE(shown.find("Demonio: Continuar ? -> Sí (sin terminal: respuesta por defecto)"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("08:07:06 Registro reservado por otro -> Aceptar"), std::string::npos)
      << shown;
}

// A box whose text ends in a padded name (the workstation, in 10
// characters) shows it without the blanks, on the output and on the error
// output alike.
TEST_F(ConsoleTest, ABoxEndingInAPaddedNameLeavesNoBlanks) {
  Pipe in, out, err;
  ConsoleOperator con(in.r, out.w, err.w);
  EXPECT_EQ(con.message_box("El demonio ha sido detectado en Puesto CAJA7     ", "Demonio", Icon::Stop, Buttons::Ok,
                            Answer::Ok),
            Answer::Ok);
  out.close_write();
  err.close_write();
  EXPECT_EQ(read_until(out.r, "", 300ms),
            "05/03/2024 08:07:06 Demonio: El demonio ha sido detectado en Puesto CAJA7 -> Aceptar (sin terminal: "
            "respuesta por defecto)\n");
  EXPECT_EQ(read_until(err.r, "", 300ms), "05/03/2024 08:07:06 Demonio: El demonio ha sido detectado en Puesto CAJA7\n");
}

TEST_F(ConsoleTest, StopRequestEndsWaitsAndQuestions) {
  Pipe in;
  Pipe out;
  ConsoleOperator con(in.r, out.w);
  install_stop_signals();
  std::thread sender([] {
    std::this_thread::sleep_for(200ms);
    ::kill(::getpid(), SIGTERM);
  });
  auto t0 = Steady::now();
  EXPECT_EQ(con.poll_key(10), k_key_stop);
  EXPECT_LT(seconds_since(t0), 2.0);
  sender.join();
  EXPECT_TRUE(stop_requested());
  // The stop stays reported, also ahead of keys waiting in the input.
  put(in.w, "x");
  EXPECT_EQ(con.poll_key(0), k_key_stop);
  EXPECT_EQ(con.message_box("Continuar ?", "Demonio", Icon::Question, Buttons::YesNo, Answer::No),
            Answer::No);
  clear_stop();
  EXPECT_EQ(con.poll_key(1), 'x');

  // SIGINT is a stop as well, and on a terminal a question stops waiting.
  Pty pty;
  ConsoleOperator term(pty.slave, pty.slave);
  std::thread interrupter([&] {
    read_until(pty.master, "] ");
    ::kill(::getpid(), SIGINT);
  });
  EXPECT_EQ(term.message_box("Continuar ?", "Demonio", Icon::Question, Buttons::YesNo, Answer::No),
            Answer::No);
  interrupter.join();
  EXPECT_TRUE(stop_requested());
}
