// The currency modules the suite program offers: the currency screen and the
// two currency lists.
#pragma once

namespace brevant {

void register_currency_modules();

}  // namespace brevant
