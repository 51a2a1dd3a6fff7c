// pround: rounding an amount to its currency's step.
#include "currency/procedures/currency.h"

#include "runtime/data/statement.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

const StatementDef P26222 = {"P26222", "SELECT FIRST 1 Cod_moneda, Redondeo_m FROM MONEDA WHERE Cod_moneda = ?",
                             {b_short(2), b_dec(6, 3)}, {b_short(2)}};

}  // namespace

Decimal round_to_currency_step(const Decimal& amount, const Decimal& step_in) {
  Decimal step = step_in.is_zero() ? Decimal::from_text("0.01") : step_in.abs();
  // The step's digits from the tens down to the thousandths; the first 1 or
  // 5 decides the place p.
  std::string digits = step.to_string(3);  // "dd.ddd" or shorter
  size_t point = digits.find('.');
  std::string whole = digits.substr(0, point), frac = digits.substr(point + 1);
  if (whole.size() < 2) whole.insert(0, 2 - whole.size(), '0');
  whole = whole.substr(whole.size() - 2);
  std::string places = whole + frac;  // tens, units, tenths, hundredths, thousandths
  static const char* const k_place[] = {"10", "1", "0.1", "0.01", "0.001"};
  Decimal magnitude = amount.abs(), rounded;
  size_t i = places.find_first_of("15");
  if (i == std::string::npos) {
    // No 1 or 5 in the step: the amount keeps a price's four decimals.
    rounded = magnitude.round_price();
  } else {
    Decimal p = Decimal::from_text(k_place[i]);
    if (places[i] == '1') {
      rounded = magnitude.round_to_step(p);
    } else {
      Decimal unit = p / Decimal(10);
      long long n = (magnitude / unit).round_whole().to_integer();
      long long r = n % 100;
      n = r < 25 ? n - r : r < 75 ? n - r + 50 : n - r + 100;
      rounded = Decimal(n) * unit;
    }
  }
  return amount.sign() < 0 ? -rounded : rounded;
}

void pround(const Decimal& amount, long currency, Decimal& result) {
  result = Decimal();
  if (amount.is_zero() || currency == 0) return;
  Statement s(P26222, "PROUND");
  Decimal step;
  bool usercancel = false;
  if (s.set(1, currency).fetch_first() == 0) {
    step = s.d(2);
    // The keyboard look of long procedures; a cancel here still leaves the
    // result rounded, since callers take it as it comes.
    qv_rptcw("¿Cancela el programa? (S/N)", "Programa cancelado por el usuario", usercancel);
  }
  s.closable();
  result = round_to_currency_step(amount, step);
}

}  // namespace brevant
