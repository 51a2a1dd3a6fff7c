// The modules the suite program offers: every screen and list registers
// itself here under its name, with the title the main menu shows, so the
// program and the tests find them all without a list kept by hand.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/forms/qvworkpanel.h"

namespace brevant {

class QVTransaction;

struct QVModule {
  std::string name;   // "tpmoned"
  std::string title;  // "Monedas", as the main menu shows it
  // Opens it with the caller's key (a list: with nothing chosen) and
  // returns when it is closed.
  QVScreenRunner run;
  // A transaction screen: a new instance opened on no key, for the tests
  // that run the pattern's behaviours over every screen; none for a list.
  std::function<std::unique_ptr<QVTransaction>()> screen;
  // A list that hands a key back: opens it with the caller's key and
  // returns the chosen one, or the key as it came when it was closed
  // without a choice. Other programs find it by name, before they are
  // built together.
  std::function<QVValue(const QVValue& key)> choose;
};

// Registers the module, and its runner for the lists' "Agregar"; a second
// registration under the same name replaces the first in its place.
void qv_register_module(QVModule module);
// In registration order.
const std::vector<QVModule>& qv_modules();
const QVModule* qv_find_module(const std::string& name);

}  // namespace brevant
