// The modules of the policies folder: the commercial policies screen and its
// selection list.
#pragma once

namespace brevant {

// Registers every screen and list of the folder with the module registry.
void register_policies_modules();

}  // namespace brevant
