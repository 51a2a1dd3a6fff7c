// The headless form driver and its recording operator.
#include "testing/forms/formdriver.h"

#include <sstream>
#include <stdexcept>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvtoolbar.h"

namespace brevant {

void RecordingOperator::status(const std::string& text) {
  qvtb_status(text);
  Shown s;
  s.kind = "status";
  s.text = text;
  shown.push_back(s);
  if (on_shown) on_shown(s);
}

Answer RecordingOperator::message_box(const std::string& text, const std::string& title, Icon icon,
                                      Buttons buttons, Answer default_answer) {
  Shown s{"box", text, title, icon, buttons, default_answer};
  if (!answers.empty()) {
    s.answer = answers.front();
    answers.pop_front();
  } else if (buttons == Buttons::Ok) {
    s.answer = Answer::Ok;
  }
  shown.push_back(s);
  if (on_shown) on_shown(s);
  return s.answer;
}

int RecordingOperator::poll_key(double) {
  if (keys.empty()) return -1;
  int k = keys.front();
  keys.pop_front();
  return k;
}

bool RecordingOperator::open_url(const std::string& url) {
  Shown s;
  s.kind = "url";
  s.text = url;
  shown.push_back(s);
  if (on_shown) on_shown(s);
  return true;
}

namespace {
std::vector<std::string> shown_of(const std::vector<Shown>& shown, const char* kind) {
  std::vector<std::string> out;
  for (const Shown& s : shown)
    if (s.kind == kind) out.push_back(s.text);
  return out;
}
}  // namespace

std::vector<std::string> RecordingOperator::boxes() const { return shown_of(shown, "box"); }

std::vector<std::string> RecordingOperator::urls() const { return shown_of(shown, "url"); }

std::vector<ScriptStep> parse_script(const std::string& script) {
  std::vector<ScriptStep> steps;
  std::stringstream in(script);
  std::string part;
  while (std::getline(in, part, ';')) {
    size_t b = part.find_first_not_of(" \n\t");
    if (b == std::string::npos) continue;
    part = part.substr(b);
    size_t space = part.find(' ');
    ScriptStep step;
    step.command = part.substr(0, space);
    if (space != std::string::npos) step.argument = part.substr(space + 1);
    if (step.command != "type") {
      size_t e = step.argument.find_last_not_of(" \n\t");
      step.argument = e == std::string::npos ? "" : step.argument.substr(0, e + 1);
    }
    steps.push_back(step);
  }
  return steps;
}

int key_code(const std::string& label) {
  std::string u = qv_upper(label);
  if (u == "ESC") return qvkey::k_esc;
  if (u == "TAB") return qvkey::k_tab;
  if (u == "BACKTAB") return qvkey::k_backtab;
  if (u == "ENTER") return qvkey::k_enter;
  if (u.size() >= 2 && u[0] == 'F') {
    int n = std::stoi(u.substr(1));
    if (n >= 1 && n <= 12) return qvkey::f(n);
  }
  throw std::invalid_argument("unknown key " + label);
}

FormDriver::FormDriver(QVForm& form) : form_(form), op_(std::make_shared<RecordingOperator>()) {
  previous_ = set_operator(op_);
  op_->on_shown = [this](const Shown& s) { transcript_.push_back(s.kind + " " + s.text); };
  form_.on_focus = [this](QVControl& c) {
    focus_log_.push_back(c.Name);
    transcript_.push_back("focus " + c.Name);
  };
}

FormDriver::~FormDriver() {
  form_.on_focus = nullptr;
  set_operator(previous_);
}

void FormDriver::open() {
  QVApplication& app = QVApplication::get();
  app.open(form_);
  app.activate(form_);
  form_.SetFocus();
}

void FormDriver::type(const std::string& text) {
  if (QVControl* c = form_.focused()) c->type_text(text);
}

void FormDriver::click(const std::string& control) {
  QVControl* c = form_.find(control);
  if (!c) throw std::invalid_argument("no control " + control);
  form_.ClickControl(*c);
}

void FormDriver::wait_ms(int milliseconds) { QVApplication::get().advance_timers(milliseconds); }

std::string FormDriver::focused() const {
  QVControl* c = form_.focused();
  return c ? c->Name : std::string();
}

void FormDriver::run(const std::string& script) {
  for (const ScriptStep& s : parse_script(script)) {
    if (s.command == "type") type(s.argument);
    else if (s.command == "tab") tab();
    else if (s.command == "backtab") back_tab();
    else if (s.command == "enter") enter();
    else if (s.command == "esc") esc();
    else if (s.command == "click") click(s.argument);
    else if (s.command == "key") form_.KeyPress(key_code(s.argument));
    else if (s.command == "answer") answer(s.argument == "yes" ? Answer::Yes : Answer::No);
    else if (s.command == "wait") wait_ms(std::stoi(s.argument));
    else throw std::invalid_argument("unknown step " + s.command);
  }
}

}  // namespace brevant
