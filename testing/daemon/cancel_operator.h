// An operator that presses Esc at one cancel check of a run and answers Sí
// to "¿Cancela el programa? (S/N)", counting the checks: run once with 0 to
// count them, then once per check to cancel at each.
#pragma once

#include <string>

#include "runtime/support/operator.h"

namespace brevant {

class CancelAtCheck : public Operator {
 public:
  explicit CancelAtCheck(int esc_at) : esc_at_(esc_at) {}
  int polls = 0;  // the cancel checks made so far
  void status(const std::string&) override {}
  Answer message_box(const std::string&, const std::string&, Icon, Buttons, Answer) override { return Answer::Yes; }
  // A look without a wait is a cancel check; a wait (a retry's pause) gets no key.
  int poll_key(double seconds) override {
    if (seconds > 0) return k_key_none;
    return ++polls == esc_at_ ? k_key_esc : k_key_none;
  }

 private:
  int esc_at_;
};

}  // namespace brevant
