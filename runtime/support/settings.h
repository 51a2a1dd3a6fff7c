// Installation settings: an environment variable of the same name wins over
// the settings file. The file is the one named by BREVANT_SETTINGS, else
// /etc/brevant/brevant.conf; lines "NAME = value", "#" starts a comment.
// Values of secrets are never logged or shown.
#pragma once

#include <optional>
#include <string>

namespace brevant {

std::optional<std::string> setting(const std::string& name);
std::string setting(const std::string& name, const std::string& fallback);
long setting_number(const std::string& name, long fallback);
// Forgets the cached settings file (tests change it).
void reload_settings();

}  // namespace brevant
