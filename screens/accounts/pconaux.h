// pconaux: the outside-accounting setting AuxZRN of the accounting
// parameters (CONPRE row 0); `setting` keeps its value when there is no
// such row.
#pragma once

#include <string>

namespace brevant {

void pconaux(std::string& setting);

}  // namespace brevant
