// pvprepre: how sales prices behave, from the sales preferences (PREFVE row 0).
#pragma once

#include <string>

namespace brevant {

// "F" when prices are forced. `value` takes PrefBeHave of the row 0, and
// keeps what it held when there is no such row.
void pvprepre(std::string& value);

}  // namespace brevant
