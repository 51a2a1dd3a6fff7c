// Type tests and comparisons of field values.
#include "runtime/forms/model/qvvalue.h"


namespace brevant {

// Tests, compares and reads field values by the alternative the variant holds, so these type codes
// depend on the order of the types in `QVValue`.
char qv_type_code(const QVValue& v) {
  switch (v.index()) {
    case 0: return 'C';
    case 1: return 'N';
    case 2: return 'D';
    case 3: return 'T';
    default: return 'L';
  }
}

bool qv_same_type(const QVValue& a, const QVValue& b) { return a.index() == b.index(); }

QVValue qv_trim_text(const QVValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return qv_rtrim(*s);
  return v;
}

bool qv_equal_trimmed(const QVValue& a, const QVValue& b) {
  if (!qv_same_type(a, b)) return false;
  // Texts "ab" and "ab  " are equal here, but not in qv_equal_exact().
  return qv_trim_text(a) == qv_trim_text(b);
}

bool qv_equal_exact(const QVValue& a, const QVValue& b) { return qv_same_type(a, b) && a == b; }

Decimal qv_number(const QVValue& v) {
  const auto* d = std::get_if<Decimal>(&v);
  return d ? *d : Decimal(0);
}

// Nothing is parsed: the text "12" gives 0, as qv_number() accepts a Decimal alone.
long qv_long(const QVValue& v) { return static_cast<long>(qv_number(v).to_integer()); }

std::string qv_text(const QVValue& v) {
  const auto* s = std::get_if<std::string>(&v);
  return s ? *s : std::string();
}

}  // namespace brevant
