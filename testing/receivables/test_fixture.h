// A fresh database with every table for the receivables tests, on each
// backend, with small builders of the rows the procedures read.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/schema.h"
#include "runtime/data/statement.h"
#include "testing/db/test_db.h"
#include "runtime/support/decimal.h"
#include "runtime/support/operator.h"
#include "testing/common/scripted_operator.h"

namespace brevant::receivables_testing {

using brevant::testing::Backend;
using brevant::testing::TestDatabase;
using brevant::testing::Tables;

// Gives each parameterized test its own database with two currencies stored and a scripted
// operator in place. Tests then add rows through the builders, which join SQL text: document types
// and dates go through pad and sql_date, while amounts are pasted unquoted as the caller wrote
// them. After the code under test has run, rows() reads VENCIM back as VencRow values to compare
// with an expected list. The builders go through db_, so SetUp must have run first.
inline Decimal dec(const char* s) { return Decimal::from_text(s); }

// `text` cut or padded with blanks to `width` characters, as the data layer
// sends fixed-width texts.
inline std::string pad(const std::string& text, size_t width) {
  // Width counts characters, not bytes, of UTF-8 text: "Año" is 4 bytes but 3 characters, so at
  // width 7 it gets 4 blanks.
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes (10xxxxxx) skip the count, so the last kept character is copied whole
    // before the cut. At the cut `chars` has already gone to width + 1, which also keeps the
    // padding below from running.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == width) break;
    out += text[i];
  }
  if (chars < width) out.append(width - chars, ' ');
  return out;
}

inline std::string sql_date(const Date& d) {
  // The quotes are part of the result, as in '2026-03-10': 12 characters and the terminator fit in
  // 16.
  char buf[16];
  std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d'", d.year, d.month, d.day);
  return buf;
}

// One VENCIM row as the tests compare them.
struct VencRow {
  std::string owing_type;
  long owing_number;
  Date due;
  std::string assoc_type;
  long assoc_number;
  std::string kind;
  Decimal owed, paid;
  long profile;
  // Takes in every field, so a difference in any one of them makes two rows unequal.
  bool operator==(const VencRow&) const = default;
};

// GoogleTest finds this through the namespace of VencRow and prints readable rows when a
// comparison fails, so it must stay in that namespace.
inline std::ostream& operator<<(std::ostream& os, const VencRow& r) {
  return os << r.owing_type << "/" << r.owing_number << " due " << r.due.year << "-" << r.due.month << "-"
            << r.due.day << " by " << r.assoc_type << "/" << r.assoc_number << " [" << r.kind << "] owed "
            << r.owed.to_string(2) << " paid " << r.paid.to_string(2) << " plan " << r.profile;
}

class ReceivablesDb : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam(), Tables::All);
    // The skip returns from SetUp at once, but TearDown still runs, with previous_ still null.
    if (!db_->available()) GTEST_SKIP() << "backend not available";
    previous_ = set_operator(op_);
    qvreadevents = false;  // a program is running: procedures are called
    exec("INSERT INTO MONEDA (Cod_moneda, Nom_moneda, Redondeo_m) VALUES (1, 'PESOS', 0.01)");
    exec("INSERT INTO MONEDA (Cod_moneda, Nom_moneda, Redondeo_m) VALUES (2, 'DOLARES', 0.01)");
  }
  void TearDown() override {
    // Null after a skipped SetUp, when no operator was replaced.
    if (previous_) set_operator(previous_);
    db_.reset();
  }

 public:
  void exec(const std::string& sql) { db_->exec(sql); }

  // Stores one PERFIL row and one PLAZOS row for each pair: {{0, "30"}, {30, "70"}} gives two
  // lines, an empty list none.
  void profile(long code, const char* plan_type, long mode, std::vector<std::pair<long, const char*>> lines) {
    exec("INSERT INTO PERFIL (PlazCod, PlazTip, MPagCod) VALUES (" + std::to_string(code) + ", '" + plan_type +
         "', " + std::to_string(mode) + ")");
    for (const auto& [days, percent] : lines)
      exec("INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (" + std::to_string(code) + ", " +
           std::to_string(days) + ", " + percent + ")");
  }
  void document(const std::string& type, long number, const char* total, const char* pending, int status = 0,
                Date issued = Date(2026, 3, 10), long currency = 1, long client = 0, Date affected = Date()) {
    // Pending comes before total in the column list, the reverse of the parameters. An empty
    // `affected` must become an unquoted NULL, which sql_date does not write.
    exec("INSERT INTO DOCUME (DocuTip, DocuNro, DocuFchEmi, DocuAfcFch, DocuMoneda, Nro_deudor, DocuStatus, "
         "DocuPend, DocuTotal) VALUES ('" + pad(type, 7) + "', " + std::to_string(number) + ", " + sql_date(issued) + ", " +
         (affected.empty() ? std::string("NULL") : sql_date(affected)) + ", " + std::to_string(currency) + ", " +
         std::to_string(client) + ", " + std::to_string(status) + ", " + pending + ", " + total + ")");
  }
  void vencim(const std::string& type, long number, Date due, const std::string& assoc, long assoc_number,
              const char* kind, const char* owed, const char* paid, long profile) {
    exec("INSERT INTO VENCIM (DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo, DocuMonto, "
         "DocuPagado, VencPlazCo, VencOrden, VencDocum, VencEfect) VALUES ('" + pad(type, 7) + "', " +
         std::to_string(number) + ", " + sql_date(due) + ", '" + pad(assoc, 7) + "', " + std::to_string(assoc_number) +
         ", '" + kind + "', " + owed + ", " + paid + ", " + std::to_string(profile) + ", 0, 0, 0)");
  }
  std::vector<VencRow> rows() {
    // The ORDER BY makes the result independent of the order of insertion, so tests can compare it
    // with a fixed list. The bindings follow the selected columns, and the getters below count
    // them from 1.
    static const StatementDef def = {
        "P99901",
        "SELECT DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo, DocuMonto, DocuPagado, VencPlazCo "
        "FROM VENCIM ORDER BY DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo",
        {b_char(7), b_long(7), b_date(), b_char(7), b_long(7), b_char(3), b_dec(12, 2), b_dec(12, 2), b_int(3)},
        {},
        10};
    std::vector<VencRow> out;
    Statement s(def, "PTEST");
    // Any nonzero return ends the loop, so an empty table gives an empty vector.
    for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next())
      out.push_back({s.s(1), s.i(2), s.date(3), s.s(4), s.i(5), s.s(6), s.d(7), s.d(8), s.i(9)});
    s.closable();
    return out;
  }

 protected:
  std::unique_ptr<TestDatabase> db_;
  std::shared_ptr<ScriptedOperator> op_ = std::make_shared<ScriptedOperator>();
  std::shared_ptr<Operator> previous_;
};

// Becomes part of the test's name, so the backend names may hold only letters, digits and
// underscores.
inline std::string backend_label(const ::testing::TestParamInfo<Backend>& info) {
  return brevant::testing::backend_name(info.param);
}

}  // namespace brevant::receivables_testing
