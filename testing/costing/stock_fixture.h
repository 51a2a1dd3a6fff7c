// Test fixture of the stock tests: a fresh database with the schema, a fixed
// today, currencies with their rates, subfamilies of every kind, and small
// builders and readers for products, depot stock, movements and lots.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "costing/costing.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "runtime/data/schema.h"
#include "runtime/data/statement.h"
#include "testing/db/test_db.h"

namespace brevant::stock_test {

using brevant::testing::Backend;
using brevant::testing::TestDatabase;
using brevant::testing::Tables;

inline Decimal dec(const char* s) { return Decimal::from_text(s); }
// A text literal padded to its column's width, as the programs store it.
inline std::string lit(const std::string& text, size_t width) { return "'" + fit_width(text, width) + "'"; }

// Today for every test.
inline const Date k_today(2026, 6, 30);

// Subfamilies of family 1.
enum Subfamily : long {
  k_stocked = 1,      // keeps stock, own currency 1
  k_costed = 2,       // keeps no stock, keeps costs
  k_pack = 3,         // keeps no stock, updates sales and purchases
  k_untouched = 4,    // neither
  k_lots = 5,         // keeps stock, tracked by lot
  k_own_third = 6,    // keeps stock, own currency 3
};

class StockDb : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam(), Tables::All);
    if (!db_->available()) GTEST_SKIP() << "backend not available";
    // Set up again for a fresh database, the clock to go back to stays.
    auto replaced = set_clock(std::make_shared<ManualClock>(DateTime(k_today, 10, 0, 0)));
    if (!previous_clock_) previous_clock_ = replaced;
    qvreadevents = false;  // procedures are called from a running program
    for (int c : {1, 2, 3}) exec("INSERT INTO MONEDA (Cod_moneda, Redondeo_m) VALUES (" + std::to_string(c) + ", 0)");
    exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) VALUES "
         "(2, '2026-06-30', 40, 0, 0)");
    exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) VALUES "
         "(3, '2026-06-30', 20, 0, 0)");
    for (int r : {1, 2, 3}) {
      exec("INSERT INTO RUBROS (Cod_rubro, Cod_moneda) VALUES (" + std::to_string(r * 10) + ", " + std::to_string(r) +
           ")");
      exec("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (" + std::to_string(r) + ".001, " +
           std::to_string(r * 10) + ")");
    }
    subfamily(k_stocked, "'S', 'S', 'S', 'S', 'N', ' ', 1.001");
    subfamily(k_costed, "'N', 'S', 'S', 'S', 'N', ' ', 1.001");
    subfamily(k_pack, "'N', 'S', 'S', 'N', 'N', ' ', 1.001");
    subfamily(k_untouched, "'N', 'N', 'N', 'N', 'N', ' ', 1.001");
    subfamily(k_lots, "'S', 'S', 'S', 'S', 'S', ' ', 1.001");
    subfamily(k_own_third, "'S', 'S', 'S', 'S', 'N', ' ', 3.001");
  }
  void TearDown() override {
    if (previous_clock_) set_clock(previous_clock_);
    db_.reset();
  }

  void exec(const std::string& sql) { db_->exec(sql); }
  void subfamily(long code, const std::string& flags) {
    exec("INSERT INTO SUBFAM (Cod_famili, SFamCod, StkActua, VenActua, ComActua, CstActua, LoteActua, PiezActua, "
         "Com_imputa) VALUES (1, " + std::to_string(code) + ", " + flags + ")");
  }
  // A product with its stock over all depots and its averages MN, MO, US.
  void product(long code, long sub, const char* stock = "0", const char* mn = "0", const char* mo = "0",
               const char* us = "0", long mult = 0, const char* factor = "0", const char* minimum = "0") {
    exec(std::string("INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod, ProdMult, ProdFactor, Stkmin_pro, Stk_prod, "
                     "Cosmn_prod, Cosme_prod, Cosdo_prod, ProdUCOMFe, Ucomn_prod, Ucodo_prod, Ucomo_prod) VALUES (") +
         std::to_string(code) + ", 1, " + std::to_string(sub) + ", " + std::to_string(mult) + ", " + factor + ", " +
         minimum + ", " + stock + ", " + mn + ", " + mo + ", " + us + ", '0001-01-01', 0, 0, 0)");
  }
  void depot_stock(long product, long depot, const char* stock) {
    exec("INSERT INTO STKDEP (Cod_prod, Cod_deposi, StkDMinimo, Stk_deposi) VALUES (" + std::to_string(product) +
         ", " + std::to_string(depot) + ", 0, " + stock + ")");
  }
  // A stored movement, as the costing reads it: MO twice MN, US MN / 40; the
  // product as its account keeps the keys of different products apart.
  void movement(long product, const std::string& day, const char* system, const char* type, long number,
                const char* qty, const char* pon_mn, const char* uco_mn, const char* origin = "4000000") {
    exec(std::string("INSERT INTO STKMOV (SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin, Cod_deposi, StkMFech, "
                     "StkMCMNPon, StkMCMOPon, StkMCUSPon, StkMCMNUCo, StkMCMOUCo, StkMCUSUCo, StkMOriCan, "
                     "StkMLogCan, Cod_prod) VALUES (") +
         lit(system, 3) + ", " + lit(type, 7) + ", " + std::to_string(number) + ", " + std::to_string(product) + ", 1, 1, '" + day + "', " + pon_mn +
         ", " + pon_mn + " * 2, " + pon_mn + " * 0.025, " + uco_mn + ", " + uco_mn + " * 2, " + uco_mn + " * 0.025, " +
         origin +
         ", " + qty + ", " + std::to_string(product) + ")");
  }

  // One value of the first row of a query (the empty value when no row).
  Decimal num(const std::string& sql) {
    Decimal v;
    first(sql, b_dec(18, 4), [&](Statement& s) { v = s.d(1); });
    return v;
  }
  // Text without its blanks on the right.
  std::string str(const std::string& sql) {
    std::string v;
    first(sql, b_text(40), [&](Statement& s) { v = s.s(1); });
    return v.erase(v.find_last_not_of(' ') + 1);  // blanks on the right dropped
  }
  Date day(const std::string& sql) {
    Date v;
    first(sql, b_date(), [&](Statement& s) { v = s.date(1); });
    return v;
  }
  long count(const std::string& table, const std::string& where = "1 = 1") {
    return num("SELECT COUNT(*) FROM " + table + " WHERE " + where).to_integer();
  }
  long commits() const { return QV_DB_RoundTrips(hconn_default).commits; }

  std::unique_ptr<TestDatabase> db_;

 private:
  // Each text gets a statement id of its own, for the whole run.
  static const StatementDef& def_of(const std::string& sql, Bind column) {
    static std::deque<std::string> texts, ids;
    static std::deque<StatementDef> defs;
    static std::map<std::string, const StatementDef*> known;
    std::string key = sql + "#" + std::to_string(static_cast<int>(column.type));
    auto it = known.find(key);
    if (it == known.end()) {
      texts.push_back(sql);
      ids.push_back("T7" + std::to_string(10000 + defs.size()));
      defs.push_back(StatementDef{ids.back().c_str(), texts.back().c_str(), {column}, {}});
      it = known.emplace(key, &defs.back()).first;
    }
    return *it->second;
  }
  template <class F>
  void first(const std::string& sql, Bind column, F take) {
    Statement s(def_of(sql, column), "TSTOCK");
    if (s.fetch_first() == 0) take(s);
    s.closable();
  }
  std::shared_ptr<Clock> previous_clock_;
};

inline std::string backend_label(const ::testing::TestParamInfo<Backend>& info) {
  return brevant::testing::backend_name(info.param);
}

}  // namespace brevant::stock_test
