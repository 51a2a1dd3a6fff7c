// The modules of the creditors folder: the lines-of-business screen and the
// creditors' support lists.
#pragma once

namespace brevant {

// Registers every screen and list of the folder with the module registry.
void register_creditors_modules();

}  // namespace brevant
