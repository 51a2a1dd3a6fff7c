// A headless driver for forms: types into the field that has the focus,
// presses Tab, Shift+Tab, Enter, Esc and function keys, clicks controls and
// answers questions, and records where the focus went and what the operator
// was shown. Scripts ("type 5; tab; answer no; esc") let the Qt binding's
// tests replay the same steps with real key events.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "runtime/forms/model/qvform.h"
#include "runtime/support/operator.h"

namespace brevant {

// What the operator was shown, in order.
struct Shown {
  std::string kind;  // "status" or "box"
  std::string text;
  std::string title;
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
  Answer answer = Answer::Ok;
};

// An operator whose answers and keys are queued by the test; status texts
// reach the status toolbar as they would on screen.
class RecordingOperator : public Operator {
 public:
  std::deque<Answer> answers;
  std::deque<int> keys;
  std::vector<Shown> shown;
  // Called for every record (the driver's transcript).
  std::function<void(const Shown&)> on_shown;

  void status(const std::string& text) override;
  Answer message_box(const std::string& text, const std::string& title, Icon icon,
                     Buttons buttons, Answer default_answer) override;
  int poll_key(double seconds) override;
  // Recorded as "url" and taken as shown.
  bool open_url(const std::string& url) override;
  std::vector<std::string> boxes() const;
  // The URLs opened, in order.
  std::vector<std::string> urls() const;
};

// One step of a script.
struct ScriptStep {
  std::string command;  // type, tab, backtab, enter, esc, click, key, answer, wait
  std::string argument;
};
std::vector<ScriptStep> parse_script(const std::string& script);

class FormDriver {
 public:
  explicit FormDriver(QVForm& form);
  ~FormDriver();
  FormDriver(const FormDriver&) = delete;
  FormDriver& operator=(const FormDriver&) = delete;

  // Opens and activates the form and gives the focus to its first field.
  void open();
  void type(const std::string& text);
  void tab() { form_.KeyPress(qvkey::k_tab); }
  void back_tab() { form_.KeyPress(qvkey::k_backtab); }
  void enter() { form_.KeyPress(qvkey::k_enter); }
  void esc() { form_.KeyPress(qvkey::k_esc); }
  void fkey(int n) { form_.KeyPress(qvkey::f(n)); }
  void click(const std::string& control);
  // Queues the answer to the next question.
  void answer(Answer a) { op_->answers.push_back(a); }
  // Lets headless time pass for the timers.
  void wait_ms(int milliseconds);
  void run(const std::string& script);

  std::string focused() const;
  const std::vector<std::string>& focus_log() const { return focus_log_; }
  // "focus <name>", "box <text>", "status <text>", "url <url>" in the order
  // they happened.
  const std::vector<std::string>& transcript() const { return transcript_; }
  std::vector<std::string> boxes() const { return op_->boxes(); }
  RecordingOperator& recorder() { return *op_; }
  QVForm& form() { return form_; }

 private:
  QVForm& form_;
  std::shared_ptr<RecordingOperator> op_;
  std::shared_ptr<Operator> previous_;
  std::vector<std::string> focus_log_;
  std::vector<std::string> transcript_;
};

// The key code of a key label ("F4", "ESC", "TAB", "ENTER").
int key_code(const std::string& label);

}  // namespace brevant
