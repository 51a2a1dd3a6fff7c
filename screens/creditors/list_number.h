// The number a selection list of this folder hands back.
#pragma once

#include "runtime/forms/qvvalue.h"

namespace brevant {

inline long creditors_list_number(const QVValue& v) {
  const auto* d = std::get_if<Decimal>(&v);
  return d ? static_cast<long>(d->to_integer()) : 0;
}

}  // namespace brevant
