// Price lookup and price rules: the tax rate at a date and tax-included
// prices, price activation, the price lookup with its fallback list, and the
// latest list price with its currency symbol.
#pragma once

#include <functional>
#include <string>

#include "runtime/support/datetime.h"
#include "runtime/support/decimal.h"

namespace brevant {

// The rate of a tax code in force at a date (the second date unless empty);
// 0 when none.
void pgetiva(long tax_code, const Date& first_date, const Date& second_date, Decimal& rate);
// A price typed with tax included becomes the net price at the date's rate.
void pcalciva(Decimal& price, long tax_code, const Date& date);

// Makes the newest dated price of a list and product on or before today its
// current price, with the next later date as validity date; fills missing
// defaults; commits.
void pfixpriz(long list, const Decimal& product);

// The price block of a product at a date: `blocked` "S" with the block's
// last day when the price may not change then.
void pprecbloq(const Decimal& product, const Date& date, Date& block_end, std::string& blocked);

// The missing-price prompt: asked with the list, product, price date, list
// currency (-1 not in the lists, 0 without a dated price), price (0) and
// wanted currency; it may set the price and the list currency. Unattended
// programs keep the default, which answers "no price entered".
using MissingPricePrompt =
    std::function<void(long& list, Decimal& product, Date& date, long& list_currency, Decimal& price,
                       long& wanted_currency)>;
void set_missing_price_prompt(MissingPricePrompt prompt);
void wnewpriz(long& list, Decimal& product, Date& date, long& list_currency, Decimal& price,
              long& wanted_currency);

// The unit price of a product in a list at a date, in the wanted currency
// with a surcharge in percent; a credit note ("NC...") is priced at its
// affected document's date, a type "NO..." never opens the prompt.
void pgetpriz(long list, const Decimal& product, long wanted_currency, const Date& document_date,
              const std::string& document_type, const Date& affected_date, const Decimal& surcharge,
              Decimal& price);

// The latest dated price of a product in a list (the lowest sales list when
// 0) as a 17-character text: the currency symbol in 5, the amount in 12.
void pgetprc2(long list, const Decimal& product, std::string& price_text);

}  // namespace brevant
