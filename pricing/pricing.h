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

namespace brevant {

// The last unit cost of a product in national currency and in dollars, 0
// each when not known (the product's last purchase as the stock posting
// keeps it).
void pbrlgetuco(const Decimal& product, Date& date, long a, long b, Decimal& cost_national, Decimal& cost_dollars,
                long c, const std::string& d);

// The dialog that shows a typed sales price against the last cost and
// margin; programs without a screen leave it empty and nothing is shown.
using PriceControlDialog =
    std::function<void(const Decimal& product, const std::string& description, const Decimal& compared_price,
                       const Decimal& cost, const Decimal& difference, const Decimal& margin,
                       const Decimal& cost_plus_margin, const std::string& list_text)>;
void set_price_control_dialog(PriceControlDialog dialog);

// Checks a price typed for a product in a list against its last cost plus
// margin; out of the tolerance it opens the dialog. Advisory: refuses nothing.
void pctrpvpc(long list, const Decimal& product, const std::string& description, const Decimal& entered_price,
              const Decimal& margin);

}  // namespace brevant
