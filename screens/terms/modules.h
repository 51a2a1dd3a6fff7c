// The modules of the terms folder: the due-date profiles screen and its list.
#pragma once

namespace brevant {

// Registers every screen and list of the folder with the module registry.
void register_terms_modules();

}  // namespace brevant
