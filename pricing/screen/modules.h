// The price-list modules the suite program offers.
#pragma once

namespace brevant {

void register_pricing_modules();

}  // namespace brevant
