// The operator on a console: the daemon on a server terminal. Status lines go
// to the output with a time stamp; keys are read from the input without
// waiting for Enter (a terminal is put into non-canonical, no-echo mode and
// restored when the operator goes or the program exits). When the input is
// not a terminal its bytes are still keys, so a script can end the waits, and
// end of input means no key (waits still take their time). Questions are
// asked on the terminal (S/N or Y/N, Enter takes the default); without a
// terminal, or once a stop is requested, a box takes its default answer and
// says so on the output. An output that can't be written to (a closed pipe)
// is said once on the error output and costs nothing else. A stop request (stop_signal.h) makes poll_key
// return k_key_stop.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <deque>
#include <string>

#include "runtime/support/operator.h"

namespace brevant {

class ConsoleOperator : public Operator {
 public:
  // Error boxes (a stop or warning with only OK) also go to `error_fd`,
  // unless it is the same file as the output.
  explicit ConsoleOperator(int input_fd = STDIN_FILENO, int output_fd = STDOUT_FILENO,
                           int error_fd = STDERR_FILENO);
  ~ConsoleOperator() override;
  ConsoleOperator(const ConsoleOperator&) = delete;
  ConsoleOperator& operator=(const ConsoleOperator&) = delete;

  void status(const std::string& text) override;
  Answer message_box(const std::string& text, const std::string& title, Icon icon, Buttons buttons,
                     Answer default_answer) override;
  int poll_key(double seconds) override;

  bool terminal() const { return terminal_; }

 private:
  // Waits up to `ms` milliseconds for input and turns what came into keys.
  void wait_input(int ms);
  void add_bytes(const unsigned char* bytes, size_t n);
  void write_out(const std::string& text);
  void write_err(const std::string& text);
  Answer take_default(const std::string& line, Answer default_answer, const std::string& why);

  int in_;
  int out_;
  int err_;
  bool out_failed_ = false;
  bool terminal_ = false;
  bool eof_ = false;
  std::deque<int> keys_;
};

}  // namespace brevant
