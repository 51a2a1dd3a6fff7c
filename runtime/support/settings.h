// Installation settings: an environment variable of the same name wins over
// the settings file. The file is the one named by BREVANT_SETTINGS, else
// /etc/brevant/brevant.conf; lines "NAME = value", "#" starts a comment.
// Values of secrets are never logged or shown.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brevant {

// A setting whose value can't be used; the message names the setting.
struct SettingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::optional<std::string> setting(const std::string& name);
std::string setting(const std::string& name, const std::string& fallback);
// A whole number; `fallback` when the setting is missing or empty. A value
// that is not a whole number, or is below `minimum`, throws SettingError.
long setting_number(const std::string& name, long fallback, long minimum = 0);
// Every problem with the settings the programs read as numbers, and a
// settings file named by BREVANT_SETTINGS that can't be read, one message
// each; empty when all is well. Programs check this at start.
std::vector<std::string> settings_problems();
// Writes each of settings_problems() to stderr as "program: problem"; true
// when there is none. The programs' mains stop with exit code 2 otherwise.
bool settings_usable(const char* program);
// Forgets the cached settings file (tests change it).
void reload_settings();

}  // namespace brevant
