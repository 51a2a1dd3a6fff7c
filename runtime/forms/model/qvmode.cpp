/*
 * Converts modes to their short codes and back, with one switch serving as the table for both
 * directions and for printing.
 */
#include "runtime/forms/model/qvmode.h"

#include <ostream>

namespace brevant {

std::string_view mode_code(Mode mode) {
  switch (mode) {
    case Mode::insert: return "INS";
    case Mode::update: return "UPD";
    case Mode::remove: return "DLT";
    case Mode::display: return "DSP";
    case Mode::none: break;
  }
  return {};
}

Mode mode_from_code(std::string_view code) {
  // A mode missing from this list would read back as none.
  for (Mode m : {Mode::insert, Mode::update, Mode::remove, Mode::display})
    if (code == mode_code(m)) return m;
  return Mode::none;
}

std::ostream& operator<<(std::ostream& out, Mode mode) {
  std::string_view code = mode_code(mode);
  return out << (code.empty() ? std::string_view("(none)") : code);
}

}  // namespace brevant
