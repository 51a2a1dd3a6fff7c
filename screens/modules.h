// The suite's modules: every folder's screens and lists registered in the
// order the main menu offers them, and the lists that one folder's screens
// open from another's wired in.
#pragma once

namespace brevant {

void register_suite_modules();

}  // namespace brevant
