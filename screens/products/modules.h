// The modules of the products folder: the product selection dialog and the
// lists it routes to.
#pragma once

namespace brevant {

// Registers every list of the folder with the module registry.
void register_products_modules();

}  // namespace brevant
