// The procedure frame on the real drivers: a call's own error values, the
// cancel check of loops, the commit on every way out, statements declared once.
#include <deque>

#include <gtest/gtest.h>

#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "testing/db/test_db.h"
#include "runtime/support/operator.h"

using namespace brevant;
using brevant::testing::Backend;
using brevant::testing::TestDatabase;

namespace {

// Keys and answers from a script; records the questions asked.
class KeyOperator : public Operator {
 public:
  std::deque<int> keys;
  std::deque<Answer> answers;
  std::vector<std::string> questions;
  void status(const std::string&) override {}
  Answer message_box(const std::string& text, const std::string&, Icon, Buttons, Answer d) override {
    questions.push_back(text);
    if (answers.empty()) return d;
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  int poll_key(double) override {
    if (keys.empty()) return k_key_none;
    int k = keys.front();
    keys.pop_front();
    return k;
  }
};

const StatementDef k_ins = {"P09901", "INSERT INTO qvt_proc (code, name) VALUES (?, ?)", {}, {b_long(6), b_char(8)}};
const StatementDef k_all = {"P09902", "SELECT code FROM qvt_proc ORDER BY code", {b_long(6)}, {}, 10};
const StatementDef k_log = {"P09903", "INSERT INTO qvt_seen (loop, code) VALUES (?, ?)", {}, {b_short(2), b_long(6)}};
const StatementDef k_seen = {"P09904", "SELECT loop, code FROM qvt_seen ORDER BY loop, code", {b_short(2), b_long(6)}, {}, 10};

class ProcedureFrame : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->available()) GTEST_SKIP() << "backend not available";
    db_->exec("CREATE TABLE qvt_proc (code INTEGER NOT NULL PRIMARY KEY, name CHAR(8))");
    db_->exec("CREATE TABLE qvt_seen (loop SMALLINT NOT NULL, code INTEGER NOT NULL)");
    previous_ = set_operator(op_);
    qvreadevents = false;  // a program is running: procedures are called
  }
  void TearDown() override {
    if (previous_) set_operator(previous_);
    db_.reset();
  }
  long commits() const { return QV_DB_RoundTrips(hconn_default).commits; }
  void add(long code) {
    Procedure p("PTEST", {});
    Statement s = p.statement(k_ins);
    s.set(1, code).set(2, "X");
    ASSERT_EQ(p.insert(s), 0);
  }
  std::vector<std::pair<long, long>> seen() {
    std::vector<std::pair<long, long>> out;
    Statement s(k_seen, "PTEST");
    for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next()) out.emplace_back(s.i(1), s.i(2));
    s.closable();
    return out;
  }
  std::unique_ptr<TestDatabase> db_;
  std::shared_ptr<KeyOperator> op_ = std::make_shared<KeyOperator>();
  std::shared_ptr<Operator> previous_;
};

// Inserts `code` in a procedure of its own and hands back its error values.
void insert_twice(long code, int& err, std::string& emsg) {
  Procedure p("PTEST", {});
  for (int i = 0; i < 2; ++i) {
    Statement s = p.statement(k_ins);
    s.set(1, code).set(2, "DUP");
    p.insert(s);
  }
  err = p.qv_err;
  emsg = p.qv_emsg;
}

TEST_P(ProcedureFrame, DuplicateInsertStaysInsideTheCall) {
  Procedure caller("PCALLER", {});
  int err = -1;
  std::string emsg;
  insert_twice(7, err, emsg);
  EXPECT_EQ(err, 1);
  EXPECT_EQ(emsg, fit_width("Ya existe el registro", 70));
  EXPECT_EQ(caller.qv_err, 0);
  EXPECT_EQ(caller.qv_emsg, std::string(70, ' '));

  // A later insert that works clears them again.
  Statement s = caller.statement(k_ins);
  s.set(1, 7L).set(2, "DUP");
  caller.insert(s);
  EXPECT_EQ(caller.qv_err, 1);
  s.set(1, 8L).set(2, "NEW");
  caller.insert(s);
  EXPECT_EQ(caller.qv_err, 0);
  EXPECT_EQ(caller.qv_emsg, std::string(70, ' '));
}

// Three loops over rows 1..3 in a cancelling, committing procedure; each row's
// work is logged with its loop number.
void three_loops() {
  Procedure p("PTEST", {.commits = true, .cancellable = true});
  for (int loop = 1; loop <= 3; ++loop) {
    Statement all = p.statement(k_all);
    p.for_each(all, [&](Statement& row) {
      Statement log = p.statement(k_log);
      log.set(1, loop).set(2, row.i(1));
      p.insert(log);
      return Row::Next;
    });
  }
  p.end();
}

TEST_P(ProcedureFrame, CancelEndsTheLoopLaterLoopsDoOneRowAndTheCallCommits) {
  for (long c : {1, 2, 3}) add(c);
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::vector<Answer> answers;
    std::vector<std::pair<long, long>> expected;
  };
  const std::vector<Case> cases = {
      {"no key", {}, {}, {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}}},
      {"other key ignored", {'x'}, {}, {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}}},
      {"esc then no", {k_key_esc}, {Answer::No}, {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}}},
      {"esc then yes", {k_key_esc}, {Answer::Yes}, {{1, 1}, {2, 1}, {3, 1}}},
      {"yes in the second row", {k_key_none, k_key_esc}, {Answer::Yes}, {{1, 1}, {1, 2}, {2, 1}, {3, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db_->exec("DELETE FROM qvt_seen");
    op_->keys.assign(c.keys.begin(), c.keys.end());
    op_->answers.assign(c.answers.begin(), c.answers.end());
    op_->questions.clear();
    long before = commits();
    three_loops();
    EXPECT_EQ(commits(), before + 1);
    EXPECT_EQ(seen(), c.expected);
    if (!c.answers.empty()) {
      ASSERT_EQ(op_->questions.size(), 1u);
      EXPECT_EQ(op_->questions[0], "¿Cancela el programa? (S/N)");
    }
  }
}

// Leaves from inside a loop with a return.
long find_first_above(long limit) {
  Procedure p("PTEST", {.commits = true});
  Statement all = p.statement(k_all);
  long found = 0;
  p.for_each(all, [&](Statement& row) {
    if (row.i(1) > limit) {
      found = row.i(1);
      return Row::Leave;
    }
    return Row::Next;
  });
  if (found) {
    p.end();
    return found;
  }
  Statement log = p.statement(k_log);
  log.set(1, 9).set(2, limit);
  p.insert(log);
  p.end();
  return 0;
}

TEST_P(ProcedureFrame, EveryWayOutCommits) {
  for (long c : {1, 2, 3}) add(c);
  long before = commits();
  EXPECT_EQ(find_first_above(1), 2);
  EXPECT_EQ(commits(), before + 1);
  EXPECT_EQ(find_first_above(5), 0);
  EXPECT_EQ(commits(), before + 2);
  // A procedure that does not commit leaves the work to its caller.
  add(4);
  EXPECT_EQ(commits(), before + 2);
}

// The exit commit is the body's end(), never the destructor's: a body left
// without it (a fault on its way) commits nothing, and a fault of the commit
// itself reaches the caller, which a destructor could not hand on.
TEST_P(ProcedureFrame, TheExitCommitIsMadeWhereItsFaultReachesTheCaller) {
  const long before = commits();
  {
    Procedure p("PTEST", {.commits = true});
    add(5);
  }
  EXPECT_EQ(commits(), before);
  qv_rollback();
  FaultScope scope(FaultScope::Connection);
  bool reached = false;
  try {
    Procedure p("PTEST", {.commits = true});
    add(6);
    QV_DB_CloseConnection(hconn_default);  // the connection is lost under the procedure
    p.end();
  } catch (const DataUnitError& e) {
    reached = e.fault == DataFault::Connection;
  }
  EXPECT_TRUE(reached);
  db_->reconnect();
  Statement all(k_all, "PTEST");
  EXPECT_EQ(all.fetch_first(), k_qv_no_data);  // nothing of either body was kept
  all.closable();
}

TEST_P(ProcedureFrame, EmptyQueryRunsNoWorkAndStatementsAreDeclaredOnce) {
  int worked = 0;
  int handles[2] = {-1, -1};
  for (int call = 0; call < 2; ++call) {
    Procedure p("PTEST", {});
    Statement all = p.statement(k_all);
    EXPECT_EQ(p.for_each(all, [&](Statement&) { ++worked; return Row::Next; }), 0);
    handles[call] = all.handle();
    int found = -1;
    EXPECT_TRUE(QV_DB_StmtIsDef(hconn_default, "P09902", found));
    EXPECT_EQ(found, handles[call]);
  }
  EXPECT_EQ(worked, 0);
  EXPECT_EQ(handles[0], handles[1]);
}

INSTANTIATE_TEST_SUITE_P(Backends, ProcedureFrame, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

TEST(ProcedureHead, OnlyACalledProcedureSetsUpTheSession) {
  qvreadevents.reset();
  int before = session_conventions().times_applied;
  {
    Procedure outermost("PTEST", {});
    EXPECT_TRUE(outermost.owner());
    EXPECT_EQ(session_conventions().times_applied, before);
    EXPECT_TRUE(qvtoreadevents);
    Procedure called("PTEST", {});
    EXPECT_FALSE(called.owner());
  }
  const SessionConventions& c = session_conventions();
  EXPECT_EQ(c.times_applied, before + 1);
  EXPECT_EQ(c.date_order, "DMY");
  EXPECT_TRUE(c.hours24);
  EXPECT_EQ(c.local_lock_retries, 1);
}

}  // namespace
