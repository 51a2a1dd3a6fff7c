// Currencies: conversion through the dollar at a date, rounding to a
// currency's step, the currency of an account and a new currency for an
// outside one. The look-ups read only, commit nothing and hand their result
// back through their last parameter; a missing row gives a fixed value,
// never an error.
#pragma once

#include <string>

#include "runtime/support/datetime.h"
#include "runtime/support/decimal.h"

namespace brevant {

// Currency codes fixed throughout the system.
constexpr long k_national_currency = 1;
constexpr long k_dollar = 2;

// Converts `amount` from one currency into another at `date`. The criterion's
// first character "=" wants the dollar rate of the date itself (else the
// newest of the 60 days up to it); its second "C" or "V" picks the dollar
// rows' arbitrage or index column instead of the standard rate. A missing
// rate gives 0.
void pxchange(const Decimal& amount, long from_currency, long to_currency, const Date& date,
              const std::string& criterion, Decimal& result);
// The same, telling a missing rate (or a missing MONEDA row) from a
// converted amount of 0: false when a rate the conversion needs is not
// there, `result` then 0. Equal currencies and an amount of 0 need none.
bool pxchange_found(const Decimal& amount, long from_currency, long to_currency, const Date& date,
                    const std::string& criterion, Decimal& result);
// The currency whose rate a document in `currency` at `date` lacks to be
// booked in national currency and in dollars: the dollar's (through which
// every conversion goes), else its own; 0 when both are there.
long currency_without_rate(long currency, const Date& date);
// What a document waiting for that rate says: "sin cotización de la moneda
// N para el DD/MM/YYYY".
std::string rate_wait_text(long lacking, const Date& date);

// Rounds `amount` to the rounding step of `currency` (MONEDA.Redondeo_m;
// 0.01 when missing or 0): the step's first digit 1 or 5 decides.
void pround(const Decimal& amount, long currency, Decimal& result);
// The rule alone, on a given step.
Decimal round_to_currency_step(const Decimal& amount, const Decimal& step);

// The currency of the account behind an imputation code; 1 when missing.
void pgetmone(const Decimal& imputation, long& currency);

// Creates the MONEDA currency of an outside currency under the highest code
// plus 1 and hands that code back in `code`; commits. A duplicate key is
// recorded inside the procedure, as everywhere; a scan the user cancelled
// creates nothing and leaves `code` as it was passed.
void pkreamon(long& code, const std::string& outside_code, const std::string& outside_name);

}  // namespace brevant
