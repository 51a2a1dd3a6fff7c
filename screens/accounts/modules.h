// The modules of the accounts folder: its screens, lists and dialogs, each
// registered under its name with the title the main menu shows.
#pragma once

namespace brevant {

void register_accounts_modules();

}  // namespace brevant
