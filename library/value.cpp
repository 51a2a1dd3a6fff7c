// The library's value: kinds, empty values and plain text.
#include "library/value.h"

#include "library/text.h"

namespace brevant::xkernel {

char Value::type() const {
  switch (v_.index()) {
    case 0: return 'L';
    case 1: return 'N';
    case 2: return 'C';
    case 3: return 'D';
    case 4: return 'T';
    case 5: return 'O';
    default: return 'X';
  }
}

bool Value::logical() const { return is_logical() && std::get<bool>(v_); }
Decimal Value::number() const { return is_number() ? std::get<Decimal>(v_) : Decimal(); }
std::string Value::text() const { return is_text() ? std::get<std::string>(v_) : std::string(); }
Date Value::date() const { return is_date() ? std::get<Date>(v_) : Date(); }
DateTime Value::datetime() const { return is_datetime() ? std::get<DateTime>(v_) : DateTime(); }
ObjectRef Value::object() const { return is_object() ? std::get<ObjectRef>(v_) : nullptr; }

bool Value::empty() const {
  switch (type()) {
    case 'L': return !logical();
    case 'N': return number().is_zero();
    case 'C': return trim_blanks(text()).empty();
    case 'D': return date().empty();
    case 'T': return datetime().empty();
    case 'O': return object() == nullptr;
    default: return true;
  }
}

std::string plain_text(const Value& v) {
  switch (v.type()) {
    case 'L': return v.logical() ? ".T." : ".F.";
    case 'N': return v.number().to_string();
    case 'C': return v.text();
    case 'D': return date_dmy(v.date());
    case 'T': return datetime_dmy(v.datetime());
    case 'O': return "object";
    default: return ".NULL.";
  }
}

std::ostream& operator<<(std::ostream& out, const Value& v) {
  if (v.is_text()) return out << '"' << v.text() << '"';
  return out << plain_text(v);
}

namespace {
template <class T>
int three_way(const T& a, const T& b) {
  return a < b ? -1 : b < a ? 1 : 0;
}
}  // namespace

int compare_values(const Value& a, const Value& b) {
  if (a.variant().index() != b.variant().index()) {
    return three_way(a.variant().index(), b.variant().index());
  }
  switch (a.type()) {
    case 'L': return three_way(a.logical(), b.logical());
    case 'N': return three_way(a.number(), b.number());
    case 'C': {
      int c = a.text().compare(b.text());  // std::string compares as unsigned char
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case 'D': return three_way(a.date(), b.date());
    case 'T': return three_way(a.datetime(), b.datetime());
    case 'O': return three_way(a.object().get(), b.object().get());
    default: return 0;
  }
}

}  // namespace brevant::xkernel
