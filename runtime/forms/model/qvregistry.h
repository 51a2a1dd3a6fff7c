// The runtime's registry procedures: named text values under a root
// ("HKEY_CURRENT_USER\Software\Brevant\Caja") kept by this system in a
// store of its own, one file per root in the folder named by the setting
// BREVANT_REGISTRY_DIR (by default $XDG_CONFIG_HOME/brevant/registry, else
// ~/.config/brevant/registry). Key paths and value names compare without
// regard to the case of letters, as registry keys do.
#pragma once

#include <string>

namespace brevant {

// The roots a key text may begin with, and their numbers.
constexpr long k_reg_classes_root = 0x80000000L;
constexpr long k_reg_current_user = 0x80000001L;
constexpr long k_reg_local_machine = 0x80000002L;
constexpr long k_reg_users = 0x80000003L;

// An open key: its root and path.
struct QVRegKey {
  long root = 0;
  std::string path;
};

// The text before its first NUL; without one, the text less trailing blanks.
std::string QvTrimEOS(const std::string& text);
// The value the trimmed key text names, or the empty text.
std::string QvGetReg(const std::string& key);
// Stores the value (less trailing blanks) under the trimmed key text: 1, or
// 0 when it could not be stored.
int QvSetReg(const std::string& key, const std::string& value);
// The value the key text names, or the empty text.
std::string ReadRegKey(const std::string& key);
// Splits a key text into its root (cut from the text), the path before the
// last backslash and the value name after it. A text without a known root,
// or without a backslash after it, shows "QVGetReg - Invalid registry key"
// and leaves the three unset (root 0), so that nothing is read or written.
void SplitKey(const std::string& key, long& root, std::string& path, std::string& name);
// Reads a value of an open key: 0 and the value when it is stored as text;
// 0 and the empty text for a binary value; 2 when the key or the value does
// not exist (the value then unchanged).
int QueryValueExString(const QVRegKey& key, const std::string& name, std::string& value);
// Stores the value as text under the key text, creating its key: 1, or 0.
int WriteRegKey(const std::string& key, const std::string& value);

}  // namespace brevant
