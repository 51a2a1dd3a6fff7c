// pxchange: conversion between two currencies through the dollar.
#include "currency/procedures/currency.h"

#include "runtime/data/statement.h"
#include "runtime/support/qvdates.h"

namespace brevant {
namespace {

// Converts an amount between two currencies in two steps, source to dollars and dollars to target,
// with rates read from COTIZA. pxchange_found does the work and says whether the rates it needed
// were there; pxchange drops that answer, so its caller sees a missing rate only as a result of 0.
// currency_without_rate runs the same conversion to name the currency that lacks a rate, and
// rate_wait_text puts that into words.
const char* const k_program = "PXCHANGE";

const StatementDef P30162 = {"P30162", "SELECT FIRST 1 Cod_moneda FROM MONEDA WHERE Cod_moneda = 2", {b_short(2)}, {}};
// No FIRST 1 here: dollar_rate may have to step past rows whose chosen column is 0. It picks among
// columns 3 to 5 by position, so their order must stay.
const StatementDef P30163 = {
    "P30163",
    "SELECT Cod_moneda, Fecha_coti, Arbitraje_, MoneIndice, Imp_cotiz FROM COTIZA "
    "WHERE Fecha_coti <= ? AND Cod_moneda = 2 AND Fecha_coti >= ? ORDER BY Fecha_coti DESC",
    {b_short(2), b_date(), b_dec(14, 4), b_dec(15, 5), b_dec(14, 4)},
    {b_date(), b_date()},
    10};
const StatementDef P30164 = {"P30164", "SELECT FIRST 1 Cod_moneda FROM MONEDA WHERE Cod_moneda = ?", {b_short(2)},
                             {b_short(2)}};
// own_rate reads columns 3 and 4 by position: here 4 is Imp_cotiz, while in P30163 it is
// MoneIndice.
const StatementDef P30165 = {
    "P30165",
    "SELECT FIRST 1 Cod_moneda, Fecha_coti, Arbitraje_, Imp_cotiz FROM COTIZA "
    "WHERE Fecha_coti <= ? AND Cod_moneda = ? AND Fecha_coti >= ? ORDER BY Fecha_coti DESC",
    {b_short(2), b_date(), b_dec(14, 4), b_dec(14, 4)},
    {b_date(), b_short(2), b_date()}};
const StatementDef P30166 = {"P30166", "SELECT FIRST 1 Cod_moneda FROM MONEDA WHERE Cod_moneda = ?", {b_short(2)},
                             {b_short(2)}};
const StatementDef P30167 = {
    "P30167",
    "SELECT FIRST 1 Cod_moneda, Fecha_coti, Arbitraje_, Imp_cotiz FROM COTIZA "
    "WHERE Fecha_coti <= ? AND Cod_moneda = ? AND Fecha_coti >= ? ORDER BY Fecha_coti DESC",
    {b_short(2), b_date(), b_dec(14, 4), b_dec(14, 4)},
    {b_date(), b_short(2), b_date()}};

bool has_currency(const StatementDef& def, long code) {
  Statement s(def, k_program);
  // P30162 carries the dollar's code in its text and has no parameter to bind.
  if (def.params.size() == 1) s.set(1, code);
  bool found = s.fetch_first() == 0;
  s.closable();
  return found;
}

// The dollar rate R: the first row of the window, newest first, whose chosen
// column is above 0; 0 when none is.
Decimal dollar_rate(const Date& date, const std::string& criterion) {
  // With '=' only rows of the date itself count; otherwise 2026-03-10 opens the window at
  // 2026-01-09.
  Date start = !criterion.empty() && criterion[0] == '=' ? date : date.add_days(-60);
  char column = criterion.size() > 1 ? criterion[1] : ' ';
  // A criterion of "<" alone has no second character and so reads Imp_cotiz.
  int col = column == 'C' ? 3 : column == 'V' ? 4 : 5;
  Statement s(P30163, k_program);
  s.set(1, date).set(2, start);
  Decimal rate;
  for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next()) {
    Decimal v = s.d(col);
    if (v > Decimal(0)) {
      rate = v;
      break;
    }
  }
  s.closable();
  return rate;
}

// The newest rate row of a currency above 2 in the 60 days up to the date:
// its standard rate and arbitrage (both 0 when there is no row).
struct OwnRate {
  Decimal imp, arbitrage;
};
OwnRate own_rate(const StatementDef& def, long currency, const Date& date) {
  Statement s(def, k_program);
  s.set(1, date).set(2, currency).set(3, date.add_days(-60));
  OwnRate r;
  // Only the newest row counts: unlike dollar_rate, this does not go back to an older one when its
  // values are 0.
  if (s.fetch_first() == 0) {
    r.arbitrage = s.d(3);
    r.imp = s.d(4);
  }
  s.closable();
  return r;
}

}  // namespace

bool pxchange_found(const Decimal& amount, long from, long to, const Date& date, const std::string& criterion,
                    Decimal& result) {
  // Needs no rate, so it succeeds even when none is stored.
  if (from == to || amount.is_zero()) {
    result = amount;
    return true;
  }
  // Cleared first, so that each failure below leaves 0.
  result = Decimal();
  if (!has_currency(P30162, k_dollar)) return false;
  Decimal rate = dollar_rate(date, criterion);
  if (rate.is_zero()) return false;

  Decimal dollars;
  if (from == k_national_currency) {
    dollars = amount / rate;
  } else if (from > k_dollar) {
    if (!has_currency(P30164, from)) return false;
    OwnRate r = own_rate(P30165, from, date);
    // The standard rate goes before the arbitrage, which counts units per dollar. With the dollar
    // at 40, 11 at 44 is 12.10 dollars; with no standard rate, 90 at an arbitrage of 0.9 is 100
    // dollars.
    if (!r.imp.is_zero())
      dollars = amount * r.imp / rate;
    else if (!r.arbitrage.is_zero())
      dollars = amount / r.arbitrage;
    else
      return false;
  } else {
    dollars = amount;  // the dollar, and codes 0 or below
  }

  if (to == k_national_currency) {
    result = dollars * rate;
  } else if (to > k_dollar) {
    if (!has_currency(P30166, to)) return false;
    OwnRate r = own_rate(P30167, to, date);
    // The inverse of the source step: 12.10 dollars x 40 / 44 is 11.
    if (!r.imp.is_zero())
      result = dollars * rate / r.imp;
    else if (!r.arbitrage.is_zero())
      result = dollars * r.arbitrage;
    else
      return false;
  } else {
    result = dollars;
  }
  return true;
}

void pxchange(const Decimal& amount, long from, long to, const Date& date, const std::string& criterion,
              Decimal& result) {
  pxchange_found(amount, from, to, date, criterion, result);
}

// Tries an amount of 1, since 0 would pass without a rate. The dollar goes first: the national
// currency converts to itself without a rate, which would hide a missing dollar rate. 0 means that
// nothing is lacking.
long currency_without_rate(long currency, const Date& date) {
  Decimal converted;
  if (!pxchange_found(Decimal(1), k_dollar, k_national_currency, date, "<", converted)) return k_dollar;
  if (!pxchange_found(Decimal(1), currency, k_national_currency, date, "<", converted)) return currency;
  return 0;
}

std::string rate_wait_text(long lacking, const Date& date) {
  return "sin cotización de la moneda " + std::to_string(lacking) + " para el " + qvdtoc(date, 4);
}

}  // namespace brevant
