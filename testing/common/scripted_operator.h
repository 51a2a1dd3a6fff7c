// An operator for tests: answers and keys come from a script, status lines
// and boxes are recorded, and waiting only moves a fake clock.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "runtime/support/datetime.h"
#include "runtime/support/operator.h"

namespace brevant {

class ScriptedOperator : public Operator {
 public:
  struct Box {
    std::string text;
    std::string title;
    Icon icon;
    Buttons buttons;
    Answer default_answer;
    Answer answer;  // what the box gave back
  };

  // Waiting advances `clock`; without one it sleeps on the program's clock
  // (which tests replace by a ManualClock).
  explicit ScriptedOperator(std::shared_ptr<ManualClock> clock = nullptr);

  // The next box gets `answer`; a box with nothing queued takes its default.
  void answer(Answer a);
  // A key that arrives after `after_seconds` of waiting, counted from the
  // moment the previous queued key was taken (or from now for the first).
  void key(int k, double after_seconds = 0);
  // Each character of `text` as a key, arriving `gap_seconds` apart.
  void keys(const std::string& text, double gap_seconds = 0);

  void status(const std::string& text) override;
  Answer message_box(const std::string& text, const std::string& title, Icon icon, Buttons buttons,
                     Answer default_answer) override;
  // With a queued key due within `seconds`: the clock moves to its arrival and
  // the key is returned. Otherwise the clock moves by `seconds` and -1 comes back.
  int poll_key(double seconds) override;

  const std::vector<std::string>& statuses() const { return statuses_; }
  const std::vector<Box>& boxes() const { return boxes_; }
  size_t pending_answers() const { return answers_.size(); }
  size_t pending_keys() const { return keys_.size(); }

 private:
  struct Key {
    int code;
    double delay;  // seconds of waiting still to go before it arrives
  };
  void wait(double seconds);

  std::shared_ptr<ManualClock> clock_;
  std::deque<Answer> answers_;
  std::deque<Key> keys_;
  std::vector<std::string> statuses_;
  std::vector<Box> boxes_;
};

// The scripted operator without its record of status lines, for long runs:
// the daemon's two lines per document would otherwise show as memory growing
// with the documents confirmed.
class QuietOperator : public ScriptedOperator {
 public:
  using ScriptedOperator::ScriptedOperator;
  void status(const std::string&) override {}
};

// Installs an operator (and optionally a clock) for the life of a test and
// puts the previous ones back afterwards.
class OperatorScope {
 public:
  explicit OperatorScope(std::shared_ptr<Operator> next, std::shared_ptr<Clock> clock = nullptr);
  ~OperatorScope();
  OperatorScope(const OperatorScope&) = delete;
  OperatorScope& operator=(const OperatorScope&) = delete;

 private:
  std::shared_ptr<Operator> previous_;
  std::shared_ptr<Clock> previous_clock_;
  bool clock_set_;
};

}  // namespace brevant
