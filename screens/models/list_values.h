// The value a selection list hands back, read as the caller's type.
#pragma once

#include <string>

#include "runtime/forms/qvvalue.h"

namespace brevant {

inline std::string list_text(const QVValue& v) {
  const auto* s = std::get_if<std::string>(&v);
  return s ? *s : std::string();
}

inline long list_number(const QVValue& v) {
  const auto* d = std::get_if<Decimal>(&v);
  return d ? static_cast<long>(d->to_integer()) : 0;
}

}  // namespace brevant
