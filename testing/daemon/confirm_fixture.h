// The sample loaded on each backend, with a way to read rows back as texts
// for comparison with tables of expected values.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "daemon/confirmation.h"
#include "daemon/sample/sample_data.h"
#include "daemon/services.h"
#include "testing/session/session_fixture.h"
#include "runtime/data/qvconnect.h"
#include "runtime/data/qvdatapr.h"

namespace brevant {

using Rows = std::vector<std::vector<std::string>>;

class ConfirmDb : public SessionDb {
 protected:
  void SetUp() override {
    SessionDb::SetUp();
    if (IsSkipped()) return;
    install_back_office_services();  // as the programs that confirm do
    load_sample_data();
  }
  void TearDown() override {
    set_confirmation_checkpoint(nullptr);
    SessionDb::TearDown();
  }

  // Rows of `sql`; `kinds` gives each column's kind: s text (trimmed),
  // i integer, d decimal (as few places as needed), t date, m datetime.
  Rows rows(const std::string& sql, const std::string& kinds) {
    auto& def = defs()[sql];
    if (!def) {
      def = std::make_unique<Def>();
      def->id = "TCONF" + std::to_string(defs().size());
      def->sql = sql;
      for (char k : kinds) {
        def->def.columns.push_back(k == 's' ? b_text(2500) : k == 'i' ? b_long(9) : k == 'd' ? b_dec(18, 5)
                                   : k == 't' ? b_date() : b_datetime());
      }
      def->def.id = def->id.c_str();
      def->def.sql = def->sql.c_str();
      def->def.fetch_size = 10;
    }
    Statement s(def->def, "TEST");
    Rows out;
    for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next()) {
      std::vector<std::string> row;
      for (size_t n = 1; n <= kinds.size(); ++n) {
        const int c = static_cast<int>(n);
        switch (kinds[n - 1]) {
          case 's': {
            std::string v = s.s(c);
            v.erase(v.find_last_not_of(' ') + 1);
            row.push_back(v);
            break;
          }
          case 'i': row.push_back(std::to_string(s.i(c))); break;
          case 'd': row.push_back(s.d(c).to_string()); break;
          case 't': row.push_back(qv_date_to_str(s.date(c))); break;
          default: row.push_back(qv_datetime_to_str(s.dt(c))); break;
        }
      }
      out.push_back(row);
    }
    s.closable();
    return out;
  }
  std::string one(const std::string& sql, char kind = 'i') {
    Rows r = rows(sql, std::string(1, kind));
    return r.empty() ? "(none)" : r[0][0];
  }
  long count(const std::string& table_and_filter) {
    return std::stol(one("SELECT COUNT(*) FROM " + table_and_filter));
  }

  long confirm(const std::string& type, long number) {
    long error = 0;
    pdaem2015(type, number, error, writes_);
    return error;
  }
  // Confirms every sample document in queue order, as the polling cycle
  // would, and checks each one's error.
  void confirm_sample() {
    for (const SampleDocument& d : sample_documents())
      EXPECT_EQ(confirm(d.type, d.number), d.error) << d.type << d.number << " " << d.what;
  }
  // How confirm() has each document's unit write: the folding tests compare
  // the rows written folded with those written one row at a time.
  UnitWrites writes_ = UnitWrites::Folded;
  // A new connection after a stop, as the next run of the program makes.
  void reconnect() {
    qvconnected = false;
    qv_csc01();
    if (!db_->session_setup().empty()) db_->exec(db_->session_setup());
  }

 private:
  struct Def {
    std::string id, sql;
    StatementDef def{"", "", {}, {}};
  };
  static std::map<std::string, std::unique_ptr<Def>>& defs() {
    static std::map<std::string, std::unique_ptr<Def>> d;
    return d;
  }
};

}  // namespace brevant
