// The value a library cell, setting or argument holds: a logical, a number,
// a text, a date, a datetime, a reference to a library object, or null. A
// value that was never given is the logical false.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <variant>

#include "runtime/support/datetime.h"
#include "runtime/support/decimal.h"

namespace brevant::xkernel {

// Base of the library's objects, so that a cell can hold a reference to one
// (an array nested in another's cell, for instance).
class Object {
 public:
  virtual ~Object() = default;
};
using ObjectRef = std::shared_ptr<Object>;

struct Null {
  bool operator==(const Null&) const = default;
};

class Value {
 public:
  using Variant = std::variant<bool, Decimal, std::string, Date, DateTime, ObjectRef, Null>;

  Value() : v_(false) {}
  Value(bool b) : v_(b) {}                          // NOLINT
  Value(int n) : v_(Decimal(n)) {}                  // NOLINT
  Value(long n) : v_(Decimal(n)) {}                 // NOLINT
  Value(long long n) : v_(Decimal(n)) {}            // NOLINT
  Value(const Decimal& n) : v_(n) {}                // NOLINT
  Value(std::string s) : v_(std::move(s)) {}        // NOLINT
  Value(const char* s) : v_(std::string(s)) {}      // NOLINT
  Value(const Date& d) : v_(d) {}                   // NOLINT
  Value(const DateTime& t) : v_(t) {}               // NOLINT
  template <class T>
    requires std::is_base_of_v<Object, T>
  Value(std::shared_ptr<T> o) : v_(ObjectRef(std::move(o))) {}  // NOLINT
  static Value null() {
    Value v;
    v.v_ = Null{};
    return v;
  }

  // "L", "N", "C", "D", "T", "O"; null gives "X".
  char type() const;
  bool is_logical() const { return std::holds_alternative<bool>(v_); }
  bool is_number() const { return std::holds_alternative<Decimal>(v_); }
  bool is_text() const { return std::holds_alternative<std::string>(v_); }
  bool is_date() const { return std::holds_alternative<Date>(v_); }
  bool is_datetime() const { return std::holds_alternative<DateTime>(v_); }
  bool is_object() const { return std::holds_alternative<ObjectRef>(v_); }
  bool is_null() const { return std::holds_alternative<Null>(v_); }

  // The value of its kind; the empty value of the kind asked for otherwise.
  bool logical() const;
  Decimal number() const;
  std::string text() const;
  Date date() const;
  DateTime datetime() const;
  ObjectRef object() const;
  template <class T>
  std::shared_ptr<T> as() const {
    return std::dynamic_pointer_cast<T>(object());
  }

  // Empty in the platform's sense: false, 0, a blank text, the empty date or
  // datetime, null. An omitted argument arrives as false and is empty.
  bool empty() const;

  const Variant& variant() const { return v_; }

  // Same kind and equal; texts compared exactly.
  friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

 private:
  Variant v_;
};

// The plain text of a value: a number with as few decimals as it needs, a
// date as dd/mm/yyyy, a datetime as dd/mm/yyyy hh:mm:ss, ".T."/".F.",
// "object", ".NULL.".
std::string plain_text(const Value& v);
std::ostream& operator<<(std::ostream& out, const Value& v);

// Order of two values of one kind: numbers, dates, datetimes and logicals by
// value, texts by their character codes, objects by identity. Negative, 0 or
// positive. Values of different kinds order by kind.
int compare_values(const Value& a, const Value& b);

}  // namespace brevant::xkernel
