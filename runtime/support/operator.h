// The operator interface: every status line, message box, yes/no question and
// keyboard poll of the system goes through the one current Operator, so the
// same logic runs on a console, in a Qt window or under a test script.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace brevant {

enum class Icon { None, Stop, Question, Exclamation, Information };
enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
// The button pressed; values follow the classic message-box answers.
enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// Key codes of poll_key: a key is its character's code (Enter 10 or 13,
// Esc 27), or one of these.
inline constexpr int k_key_none = -1;
// The program was asked to stop (SIGTERM or SIGINT, see stop_signal.h); every
// poll reports it until the request is cleared, so the daemon's next wait
// sees it and runs its leaving steps.
inline constexpr int k_key_stop = -2;
inline constexpr int k_key_esc = 27;

class Operator {
 public:
  virtual ~Operator() = default;
  // The status line (the status toolbar's first panel). An empty text clears
  // it and does not show a hidden status bar.
  virtual void status(const std::string& text) = 0;
  // A modal box; returns the button pressed. Without anyone to answer,
  // `default_answer` is taken and the implementation says so.
  virtual Answer message_box(const std::string& text, const std::string& title, Icon icon,
                             Buttons buttons, Answer default_answer) = 0;
  // Waits up to `seconds` for one key; returns it, or -1 when none came.
  // 0 seconds only looks whether a key is waiting.
  virtual int poll_key(double seconds) = 0;
  // Shows a document or page (a help topic) with the desktop's viewer; the
  // URL is a file:, http: or https: one. False when it can't be shown,
  // which is all a console can say.
  virtual bool open_url(const std::string& /*url*/) { return false; }
};

// The current operator. Until one is installed a plain fallback is used: it
// writes to stderr and takes every question's default answer.
Operator& op();
// Installs `next` as the current operator and returns the previous one.
std::shared_ptr<Operator> set_operator(std::shared_ptr<Operator> next);

}  // namespace brevant
