/*
 * Checks the message routines and the error handler by making a scripted operator the current one
 * and reading back the statuses and boxes it recorded. Keys and answers are queued before the call
 * under test, and waiting moves a manual clock, so a handler's 2-second wait can be measured
 * exactly. Table-driven tests that queue keys open an inner operator for each case, so records and
 * leftover keys don't carry over. Title, language and the installed flag are program-wide and
 * outlive a test, so the fixture resets the first two, and the handler's run test installs the
 * handler itself.
 */
#include "runtime/support/qvmsg.h"

#include <gtest/gtest.h>

#include <memory>

#include "testing/common/scripted_operator.h"

using namespace brevant;

namespace {

// Member order matters: `script` is built from `clock`, and `scope` from both. Destruction runs in
// reverse, so the scope ends while the operator and clock still exist.
struct MsgTest : ::testing::Test {
  std::shared_ptr<ManualClock> clock =
      std::make_shared<ManualClock>(DateTime(Date(2024, 3, 5), 10, 0, 0));
  std::shared_ptr<ScriptedOperator> script = std::make_shared<ScriptedOperator>(clock);
  OperatorScope scope{script, clock};

  void SetUp() override { set_active_window_title(""); }
  void TearDown() override {
    set_active_window_title("");
    set_qv_msgl("spa");
  }
};

}  // namespace

TEST_F(MsgTest, StatusTexts) {
  qv_msgw("El Demonio Despierta . . .");
  qv_msgw("con blancos   ");
  // Leading blanks survive in a text; only numbers are trimmed on both sides, because their blanks
  // come from right-aligning.
  qv_msgw("  adelante");
  qv_msgw(Decimal::from_text("3.5"));
  qv_msgw(Decimal(-12));
  // Rounded to 2 decimals this is 1234567.89, exactly the 10 characters of the field, so no
  // decimals are given up.
  qv_msgw(Decimal::from_text("1234567.891"));
  // With 2 decimals this takes 12 characters and with 1 it takes 11, so the field falls back to 0
  // decimals, where the value rounds up to 123456790.
  qv_msgw(Decimal::from_text("123456789.5"));   // too wide for 2 decimals
  qv_msgw(Decimal::from_text("12345678901"));   // too wide at all
  qv_msgw(Date(2024, 3, 5));
  qv_msgw(DateTime(Date(2024, 3, 5), 8, 7, 6));
  // An empty text is still passed on as a status, hence the empty last entry in the expected list.
  qv_msgw("");
  std::vector<std::string> want = {"El Demonio Despierta . . .",
                                   "con blancos",
                                   "  adelante",
                                   "3.50",
                                   "-12.00",
                                   "1234567.89",
                                   "123456790",
                                   "**********",
                                   "05/03/24",
                                   "05/03/24 08:07:06",
                                   ""};
  EXPECT_EQ(script->statuses(), want);
  EXPECT_TRUE(script->boxes().empty());
}

TEST_F(MsgTest, ErrorBoxIsTitledByTheActiveWindow) {
  set_active_window_title("Demonio");
  qv_errmw("Registro reservado por otro");
  // "3.50" is 4 characters, so 6 blanks pad it to the field's 10.
  qv_errmw(Decimal::from_text("3.5"));  // not trimmed
  set_active_window_title("Productos");
  qv_errmw(Date(2024, 3, 5));
  // Stops the test here on a wrong count, since the lines below index into the list.
  ASSERT_EQ(script->boxes().size(), 3u);
  const auto& b = script->boxes();
  EXPECT_EQ(b[0].text, "Registro reservado por otro");
  EXPECT_EQ(b[0].title, "Demonio");
  EXPECT_EQ(b[0].icon, Icon::Exclamation);
  EXPECT_EQ(b[0].buttons, Buttons::Ok);
  EXPECT_EQ(b[1].text, "      3.50");
  EXPECT_EQ(b[2].text, "05/03/24");
  EXPECT_EQ(b[2].title, "Productos");
}

// `confirm` carries the default button in and the answer out. The first two rows queue no answer,
// so the result there follows from the default alone; the last two answer against it.
TEST_F(MsgTest, ConfirmQuestion) {
  struct Case {
    bool confirm_in;
    std::optional<Answer> answer;  // none: the operator takes the default
    Answer want_default;
    int want_code;
    bool want_confirm;
  } cases[] = {
      {false, std::nullopt, Answer::No, 7, false},
      {true, std::nullopt, Answer::Yes, 6, true},
      {false, Answer::Yes, Answer::No, 6, true},
      {true, Answer::No, Answer::Yes, 7, false},
  };
  set_active_window_title("Demonio");
  for (const Case& c : cases) {
    if (c.answer) script->answer(*c.answer);
    bool confirm = c.confirm_in;
    int code = qv_confw("¿Los datos son correctos? (S/N)", confirm);
    EXPECT_EQ(code, c.want_code);
    EXPECT_EQ(confirm, c.want_confirm);
    // The cases share one operator and its boxes pile up, so the last one belongs to the current
    // case.
    const auto& box = script->boxes().back();
    EXPECT_EQ(box.default_answer, c.want_default);
    EXPECT_EQ(box.icon, Icon::Question);
    EXPECT_EQ(box.buttons, Buttons::YesNo);
    EXPECT_EQ(box.title, "Demonio");
    EXPECT_EQ(box.text, "¿Los datos son correctos? (S/N)");
  }
}

// One call reads at most one key: with 'x' ahead of Esc, the 'x' is consumed and Esc stays
// pending. When already cancelled, the check returns before polling, so its Esc is left too.
TEST_F(MsgTest, CancelCheckOfLongLoops) {
  const std::string q = "¿Cancela el programa? (S/N)";
  const std::string t = "Programa cancelado por el usuario";
  struct Case {
    const char* name;
    bool cancel_in;
    std::vector<int> keys;
    std::optional<Answer> answer;
    bool want_cancel;
    size_t want_boxes;
    size_t keys_left;
  } cases[] = {
      {"no key", false, {}, std::nullopt, false, 0, 0},
      {"other key is used up", false, {'x', k_key_esc}, std::nullopt, false, 0, 1},
      {"Esc then No", false, {k_key_esc}, Answer::No, false, 1, 0},
      {"Esc then Enter takes No", false, {k_key_esc}, std::nullopt, false, 1, 0},
      {"Esc then Yes", false, {k_key_esc}, Answer::Yes, true, 1, 0},
      {"already cancelled", true, {k_key_esc}, std::nullopt, true, 0, 1},
  };
  for (const Case& c : cases) {
    auto s = std::make_shared<ScriptedOperator>(clock);
    OperatorScope inner(s);
    for (int k : c.keys) s->key(k);
    if (c.answer) s->answer(*c.answer);
    bool cancel = c.cancel_in;
    DateTime before = clock->now();
    qv_rptcw(q, t, cancel);
    EXPECT_EQ(cancel, c.want_cancel) << c.name;
    ASSERT_EQ(s->boxes().size(), c.want_boxes) << c.name;
    EXPECT_EQ(s->pending_keys(), c.keys_left) << c.name;
    EXPECT_EQ(clock->now(), before) << c.name << ": the check must not wait";
    if (c.want_boxes) {
      EXPECT_EQ(s->boxes()[0].text, q);
      // The question is only reached with `usercancel` false, which makes No the default, so a
      // bare Enter can't end the program.
      EXPECT_EQ(s->boxes()[0].default_answer, Answer::No);
    }
  }
}

TEST_F(MsgTest, ErrorHandlerFileInUse) {
  struct Case {
    int number;
    std::vector<int> keys;  // keys, arriving at once
    ErrwAction want;
  } cases[] = {
      {109, {}, ErrwAction::Retry},
      {108, {'x'}, ErrwAction::Retry},
      {3, {k_key_esc}, ErrwAction::Cancel},
      {1705, {k_key_stop}, ErrwAction::Cancel},
      {1101, {}, ErrwAction::Retry},
      {1503, {}, ErrwAction::Retry},
  };
  set_active_window_title("Productos");
  for (const Case& c : cases) {
    auto s = std::make_shared<ScriptedOperator>(clock);
    OperatorScope inner(s);
    for (int k : c.keys) s->key(k);
    DateTime before = clock->now();
    EXPECT_EQ(qv_errw(c.number, "Archivo en uso"), c.want) << c.number;
    EXPECT_EQ(s->statuses(), std::vector<std::string>{"Archivo en uso"}) << c.number;
    EXPECT_TRUE(s->boxes().empty());
    // Without a key the handler waits its 2 seconds.
    double waited = static_cast<double>(clock->now().epoch_seconds() - before.epoch_seconds());
    // A key that is already there ends the poll at once, so only the cases without keys move the
    // clock.
    EXPECT_EQ(waited, c.keys.empty() ? 2.0 : 0.0) << c.number;
    EXPECT_EQ(active_window_title(), "Productos");
  }
  // After the handler's message, status messages go to the status line again.
  qv_msgw("siguiente");
  // The inner scopes have ended, so this text reaches the fixture's own operator, which received
  // none of the handler's messages.
  EXPECT_EQ(script->statuses().back(), "siguiente");
}

// For error 125 the handler shows its own question in the current language instead of the message
// passed in. Only 'a' or 'A' aborts among these keys; Esc, which cancels a file error, means retry
// here. "eng" gets English as does any code other than the three known ones.
TEST_F(MsgTest, ErrorHandlerPrinterNotReady) {
  struct Case {
    const char* language;
    int key;
    const char* question;
    ErrwAction want;
  } cases[] = {
      {"spa", k_key_none, "Impresora no esta lista. Reintentar/Abortar?", ErrwAction::Retry},
      {"spa", 'a', "Impresora no esta lista. Reintentar/Abortar?", ErrwAction::Cancel},
      {"por", 'A', "Impressora nao pronta. Retentar/Abortar?", ErrwAction::Cancel},
      {"ita", 'r', "La stampante non Š pronta. Riprova/Annulla?", ErrwAction::Retry},
      {"eng", k_key_esc, "Printer not ready. Retry/Abort?", ErrwAction::Retry},
  };
  for (const Case& c : cases) {
    auto s = std::make_shared<ScriptedOperator>(clock);
    OperatorScope inner(s);
    set_qv_msgl(c.language);
    if (c.key != k_key_none) s->key(c.key);
    EXPECT_EQ(qv_errw(125, "ignored"), c.want) << c.language;
    EXPECT_EQ(s->statuses(), std::vector<std::string>{c.question});
  }
}

TEST_F(MsgTest, ErrorHandlerRun) {
  qv_errw_install();
  ASSERT_TRUE(qv_errw_installed());

  // A record in use twice, then free: retried with a message each time.
  int calls = 0;
  // Calls 1 and 2 fail and call 3 returns number 0, so the handler shows its message twice.
  ErrwResult r = qv_errw_run([&] {
    return ++calls <= 2 ? RunError{109, "Registro en uso"} : RunError{};
  });
  EXPECT_EQ(r.number, 0);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(script->statuses().size(), 2u);

  // Esc while waiting cancels.
  script->key(k_key_esc);
  r = qv_errw_run([] { return RunError{3, "Archivo en uso"}; });
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.number, 3);

  // A missing local index is retried quietly, within a bound.
  calls = 0;
  size_t shown = script->statuses().size();
  r = qv_errw_run([&] { ++calls; return RunError{1707, "indice"}; });
  EXPECT_EQ(r.number, 1707);
  EXPECT_FALSE(r.cancelled);
  // One first attempt plus 10 retries: the 11th failure takes the counter past its limit and is
  // handed back.
  EXPECT_EQ(calls, 11);
  EXPECT_EQ(script->statuses().size(), shown);
  // Giving up on 1707 returns before the handler is called again, so it stays installed, unlike
  // after an unknown error.
  EXPECT_TRUE(qv_errw_installed());

  // Any other error: the handler takes itself out and the operation is tried
  // once more; a second failure is handed back.
  calls = 0;
  r = qv_errw_run([&] { ++calls; return RunError{1234, "otro"}; });
  // The first failure uninstalls the handler and loops; the second finds it gone and returns the
  // error.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(r.number, 1234);
  EXPECT_EQ(r.message, "otro");
  EXPECT_FALSE(qv_errw_installed());
  calls = 0;
  // The handler is still out from the run above, so the first failure comes straight back.
  r = qv_errw_run([&] { ++calls; return RunError{1234, "otro"}; });
  EXPECT_EQ(calls, 1);

  // A retry that then succeeds after the handler took itself out.
  qv_errw_install();
  calls = 0;
  r = qv_errw_run([&] { return ++calls == 1 ? RunError{1234, "una vez"} : RunError{}; });
  EXPECT_EQ(r.number, 0);
  EXPECT_EQ(calls, 2);
}

// Both delays count from the moment of queuing, at 0 s, so the keys arrive at 0.5 s and 3 s. A
// poll stops the clock at the key's arrival, or uses up its whole wait: 0.5 s plus a fruitless 1 s
// gives 1.5 s.
TEST(ScriptedOperator, KeysArriveOnTheFakeClock) {
  auto clock = std::make_shared<ManualClock>(DateTime(Date(2024, 3, 5), 10, 0, 0));
  ScriptedOperator s(clock);
  s.key('6', 0.5);
  s.key('6', 3);
  EXPECT_EQ(s.poll_key(1), '6');
  EXPECT_EQ(clock->now().millisecond, 500);
  EXPECT_EQ(s.poll_key(1), k_key_none);  // the next one is 3 s away
  EXPECT_EQ(clock->now().second, 1);
  EXPECT_EQ(clock->now().millisecond, 500);
  EXPECT_EQ(s.poll_key(10), '6');  // 2 s more
  EXPECT_EQ(clock->now().second, 3);
  // With no keys left the full 60 s pass, from 3 s to 63 s, which carries into the minute.
  EXPECT_EQ(s.poll_key(60), k_key_none);
  EXPECT_EQ(clock->now().minute, 1);
}
