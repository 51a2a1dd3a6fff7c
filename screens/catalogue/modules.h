// The catalogue folder's modules: its screens and selection lists, each
// registered under its name with the title the main menu shows. The screens'
// own register functions (register_tprodgr, ...) register one of them.
#pragma once

namespace brevant {

void register_catalogue_modules();

}  // namespace brevant
